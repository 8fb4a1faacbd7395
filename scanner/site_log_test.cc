#include "scanner/site_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_field.h"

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
// from the texts as they now read, however many names there are (the lookup made anew holds
// them all, not the size it starts with).
TEST(SiteLogTest, LookupAfterTheTextsChanged) {
  for (const int count : {2, 63, 64, 1000}) {
    SiteNames names;
    for (int k = 0; k < count; ++k) siteNameNumber(names, "n" + std::to_string(k));
    for (char& c : names.text) c = toCapital(c);
    names.slots.clear();
    EXPECT_EQ(siteNameNumber(names, "N1"), 1) << count;
    EXPECT_EQ(siteNameNumber(names, "n1"), count) << count;
    EXPECT_EQ(siteNameNumber(names, "N" + std::to_string(count - 1)), count - 1) << count;
    EXPECT_EQ(siteNameText(names, 0), "N0") << count;
  }
}

}  // namespace
}  // namespace callmap
