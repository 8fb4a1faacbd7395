#include "discovery/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace callmap {
namespace {

TEST(NamePatternTest, Matching) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      // Letters match without regard to case.
      {"A.FOR", "*.for", true},
      {"b.for", "*.for", true},
      {"Prog.For", "*.for", true},
      {"MAIN.029", "*.029", true},
      {"main.Q", "*.q", true},
      // The extension must end the name.
      {"A.FORX", "*.for", false},
      {"A.F", "*.for", false},
      {"A.QQ", "*.q", false},
      {"AFOR", "*.for", false},
      {"A.FOR.BAK", "*.for", false},
      // "*" takes any run: dots included, the empty run too.
      {"A.B.FOR", "*.for", true},
      {".for", "*.for", true},
      {"", "*", true},
      {"x", "**", true},
      // "?" takes exactly one character.
      {"AB.FOR", "A?.FOR", true},
      {"A.FOR", "A?.FOR", false},
      {"ABC.FOR", "A?.FOR", false},
      {"", "?", false},
      // A later failure gives the last star one more character.
      {"xaxab", "*ab", true},
      {"xabxa", "*ab", false},
      {"abcbd", "a*b?", true},
      // Only ASCII letters fold: "@" and "`" differ by the same bit as "A" and "a".
      {"`.q", "@.q", false},
      {"\xE4.q", "\xC4.q", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameMatchesPattern(c.name, c.pattern), c.matches)
        << '"' << c.name << "\" against \"" << c.pattern << '"';
  }
}

TEST(NamePatternTest, PatternProperEndsAtBarNulOr78Characters) {
  EXPECT_EQ(patternProper("*.q|  "), "*.q");
  EXPECT_EQ(patternProper("*.029|"), "*.029");
  EXPECT_EQ(patternProper(std::string("*.for\0|x", 8)), "*.for");
  EXPECT_EQ(patternProper("*.for"), "*.for");
  const std::string longText = std::string(78, '?') + "*.for";
  EXPECT_EQ(patternProper(longText), std::string(78, '?'));
}

}  // namespace
}  // namespace callmap
