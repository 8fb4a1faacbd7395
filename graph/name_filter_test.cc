#include "graph/name_filter.h"

#include <gtest/gtest.h>

namespace callmap {
namespace {

// The wildcards are those of the directory listing (discovery/name_pattern_test.cc); here what
// routine names add: a pattern is the whole name, "%" of a binding is a character like any
// other, and only ASCII letters fold.
TEST(NameFilterTest, PatternsMatchWholeRoutineNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"xerbla", "XERBLA", true},   {"XERBL", "XERBLA", false},    {"D?SCAL", "DSSCAL", true},
      {"D?SCAL", "DSCAL", false},   {"%F*", "%FORWARD", true},     {"*%*", "FORWARD", false},
      {"\xE9*", "\xE9T\xC9", true}, {"\xC9*", "\xE9T\xC9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
  EXPECT_TRUE(isExcludedName({"A", "L*"}, "LSAME"));
  EXPECT_FALSE(isExcludedName({"A", "L?"}, "LSAME"));
  EXPECT_FALSE(isExcludedName({}, "LSAME"));
}

}  // namespace
}  // namespace callmap
