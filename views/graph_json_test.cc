#include "views/graph_json.h"

#include <gtest/gtest.h>

namespace callmap {
namespace {

// Names and file names are bytes: above 127 each is the Latin-1 character of that number.
TEST(GraphJsonTest, TextsQuotedAsUtf8FromLatin1) {
  struct Case {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"MAIN", "\"MAIN\""},
      {"A\"B\\C", "\"A\\\"B\\\\C\""},
      {"\xE9t\xE9.f", "\"\xC3\xA9t\xC3\xA9.f\""},
      {"\x80\xFF", "\"\xC2\x80\xC3\xBF\""},
      {std::string("\t\x01\x7F", 3), "\"\\u0009\\u0001\\u007f\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonQuoted(c.text), c.quoted) << c.text;
}

TEST(GraphJsonTest, EmptyGraph) {
  EXPECT_EQ(renderGraphJson(CallGraph{}),
            "{\n  \"root\": null,\n  \"functionReferences\": false,\n  \"routines\": [],\n"
            "  \"calls\": [],\n  \"declaredNowhere\": [],\n  \"declaredMoreThanOnce\": [],\n"
            "  \"excluded\": []\n}\n");
}

}  // namespace
}  // namespace callmap
