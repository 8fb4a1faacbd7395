#include "scanner/site_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callmap {
namespace {

// Each name is kept once, numbered in the order it came, however many times it is asked for
// and however large the table of numbers has grown in between; names that differ in one byte,
// in length only, or are empty stay apart.
TEST(SiteLogTest, EachNameOnceInOrderOfComing) {
  SiteNames names;
  std::vector<std::string> texts = {"DGEMM", "DGEMV", "DGEM", "", "dgemm", "DGEMM "};
  for (int i = 0; i < 1000; ++i) texts.push_back("N" + std::to_string(i));
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      EXPECT_EQ(siteNameNumber(names, texts[k]), static_cast<std::int32_t>(k)) << texts[k];
    }
  }
  ASSERT_EQ(siteNameCount(names), texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    EXPECT_EQ(siteNameText(names, static_cast<std::int32_t>(k)), texts[k]);
  }
}

// The case conversion rewrites the texts and drops the lookup: a later question is answered
// from the texts as they now read.
TEST(SiteLogTest, LookupAfterTheTextsChanged) {
  SiteNames names;
  siteNameNumber(names, "abc");
  siteNameNumber(names, "xyz");
  for (char& c : names.text) c = static_cast<char>(c - 'a' + 'A');
  names.slots.clear();
  EXPECT_EQ(siteNameNumber(names, "XYZ"), 1);
  EXPECT_EQ(siteNameNumber(names, "abc"), 2);
  EXPECT_EQ(siteNameText(names, 0), "ABC");
}

}  // namespace
}  // namespace callmap
