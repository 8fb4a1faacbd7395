#include "graph/name_filter.h"

#include <gtest/gtest.h>

namespace callmap {
namespace {

TEST(NameFilterTest, PatternsMatchWholeNamesWithWildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"XERBLA", "XERBLA", true},
      {"xerbla", "XERBLA", true},
      {"XERBLA", "xerbla", true},
      {"XERBL", "XERBLA", false},
      {"XERBLAX", "XERBLA", false},
      {"X*", "XERBLA", true},
      {"*A", "XERBLA", true},
      {"*", "A", true},
      {"*B*", "XERBLA", true},
      {"D?SCAL", "DSSCAL", true},
      {"D?SCAL", "DSCAL", false},
      {"?", "", false},
      {"*", "", true},
      {"D*S*L", "DSCAL", true},
      {"D*S*L", "DSCALX", false},
      {"*AB*AB", "XABYABAB", true},
      {"**", "Q", true},
      {"%F*", "%FORWARD", true},
      {"\xE9*", "\xE9T\xC9", true},
      {"\xC9*", "\xE9T\xC9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
  EXPECT_TRUE(isExcludedName({"A", "L*"}, "LSAME"));
  EXPECT_FALSE(isExcludedName({}, "LSAME"));
}

}  // namespace
}  // namespace callmap
