#include "scanner/statement_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace callmap {
namespace {

// The one rule of character constants: a doubled delimiter stands for itself, the other
// delimiter is text, and a constant the text ends inside is not closed.
TEST(StatementTextTest, CharacterConstants) {
  struct Case {
    std::string_view text;
    std::size_t open;   // where the constant opens
    std::size_t close;  // constantClose from after the opening delimiter
    std::size_t end;    // constantEnd from the opening delimiter
  } cases[] = {
      {"X = 'AB' + 1", 4, 8, 8}, {"X = 'IT''S' + 1", 4, 11, 11}, {"X = ''''", 4, 8, 8},
      {"X = '' + 1", 4, 6, 6},   {"X = 'A\"B' + 1", 4, 9, 9},    {"X = \"A'B\" + 1", 4, 9, 9},
      {"X = 'OPEN", 4, npos, 9}, {"X = 'OPEN''", 4, npos, 11},   {"'", 0, npos, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(constantClose(c.text, c.open + 1, c.text[c.open]), c.close) << c.text;
    EXPECT_EQ(constantEnd(c.text, c.open), c.end) << c.text;
  }
}

// A position inside a constant lies after its opening delimiter, up to its closing one.
TEST(StatementTextTest, PositionsInsideConstantsAndParentheses) {
  const std::string_view text = "CALL F('(', X(1)) + G('IT''S)')";
  //                             0123456789012345678901234567890
  struct Case {
    std::size_t at;
    bool inside;
  } inside[] = {{5, false}, {7, false}, {8, true},  {9, true},  {10, false}, {22, false},
                {23, true}, {25, true}, {28, true}, {29, true}, {30, false}};
  for (const Case& c : inside) EXPECT_EQ(insideConstant(text, c.at), c.inside) << c.at;
  // Parentheses inside constants do not count.
  EXPECT_EQ(closingParenthesis(text, 6), 17u);
  EXPECT_EQ(closingParenthesis(text, 13), 16u);
  EXPECT_EQ(closingParenthesis(text, 21), 31u);
  EXPECT_EQ(closingParenthesis("F('('", 1), npos);
  EXPECT_EQ(closingParenthesis("F((X)", 1), npos);
}

// Past the end of a statement every position counts as a blank.
TEST(StatementTextTest, PositionsPastTheEndAreBlanks) {
  const std::string_view text = "      CALL";
  EXPECT_EQ(charOrBlank(text, 6), 'C');
  EXPECT_EQ(charOrBlank(text, 10), ' ');
  EXPECT_TRUE(holdsAt(text, kTextStart, kCallKeyword));  // the blank after it lies past the end
  EXPECT_FALSE(holdsAt(text, kTextStart, "CALLX"));
  EXPECT_TRUE(holdsAt(text, 20, "   "));
  EXPECT_EQ(skipBlanks(text, 0), 6u);
  EXPECT_EQ(skipBlanks(text, 10), 10u);
  EXPECT_EQ(nameEnd("      CALL X(1)", 11), 12u);
  EXPECT_EQ(nameEnd("      CALL X Y", 11), 12u);
  EXPECT_EQ(nameEnd("      CALL XY", 11), 13u);
}

TEST(StatementTextTest, WordsAndBlanks) {
  EXPECT_EQ(wordAt("END_IF2 = 1", 0), "END_IF2");
  EXPECT_EQ(wordAt("X(1)", 1), "");
  EXPECT_EQ(wordAt("X", 1), "");
  EXPECT_TRUE(wordIs("CALL X", 0, "CALL"));
  EXPECT_FALSE(wordIs("CALLX", 0, "CALL"));
  // The first word from a count the reader knows: used when the next byte ends it.
  EXPECT_EQ(firstWord("MODULE FOO", 6), "MODULE");
  EXPECT_EQ(firstWord("MODULE", 6), "MODULE");
  EXPECT_EQ(firstWord("ABCDEFGHIJKLMNOPQRS = 1", 16), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(skipBlanksAndTabs(" \t X", 0), 3u);
  EXPECT_EQ(endOfText("X \t "), 1u);
  EXPECT_EQ(endOfText(" \t"), 0u);
}

}  // namespace
}  // namespace callmap
