/*
 * Checks the quoting byte for byte over a table of plain, empty, escaped and Latin-1 texts.
 */
#include "views/json_text.h"

#include <gtest/gtest.h>

namespace callmap {
namespace {

TEST(JsonTextTest, AnyByteStringBecomesAJsonStringSafeInsideAScriptElement) {
  // The control character case passes its length, 7, because a constructor taking only the pointer
  // would stop at the NUL.
  struct Case {
    std::string text;
    std::string json;
  } cases[] = {
      {"DGEMM", "\"DGEMM\""},
      {"", "\"\""},
      {"A\"B\\C", "\"A\\\"B\\\\C\""},
      {"</script><!--&", "\"\\u003c/script\\u003e\\u003c!--\\u0026\""},
      {std::string("T\tN\r\n\0X", 7), "\"T\\u0009N\\u000d\\u000a\\u0000X\""},
      {"\x7f", "\"\x7f\""},
      // Bytes above 127 are Latin-1: E9 is U+00E9, FF is U+00FF, 80 is U+0080.
      {"CAF\xE9", "\"CAF\xC3\xA9\""},
      {"\xFF\x80", "\"\xC3\xBF\xC2\x80\""},
  };
  for (const Case& c : cases) {
    // Starting from "x" shows that earlier content is kept.
    std::string out = "x";
    appendJsonString(out, c.text);
    EXPECT_EQ(out, "x" + c.json) << c.text;
  }
}

}  // namespace
}  // namespace callmap
