/*
 * Checks the fixed-form reading rules at two levels. The table tests call the line functions
 * directly, and one sweep places a mark in every column of lines of 1 to 82 bytes to cover the
 * block-wise searches. The later tests run whole sources through scanFiles with and without the
 * switch and compare the entries, the console text and whether the scan stopped. An entry is a
 * kind digit and a name: 1 for a PROGRAM, 2 for a SUBROUTINE, 3 for a CALL, 4 for a FUNCTION and,
 * with -F, 5 for a function reference. Entries are compared in order, so a changed order fails as
 * a missing one does.
 */
#include "scanner/fixed_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_field.h"
#include "scanner/source_form.h"
#include "scanner/statement_text.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::scanFiles;
using Entries = std::vector<std::string>;

TEST(FixedFormTest, CommentLines) {
  struct Case {
    std::string line;
    bool comment;
  } cases[] = {
      {"C comment", true},
      {"c comment", true},
      {"* comment", true},
      {"! comment", true},
      {"", true},
      {std::string(72, ' ') + "SEQ00010", true},  // blank up to column 72
      {"   ! indented comment", true},
      {"          ! far indented comment", true},
      {"     !X = 1", false},  // "!" in column 6 marks a continuation
      {"      X = 1 ! trailing", false},
      {"      X = 1", false},
      {"D     X = 1", false},
      {"#if defined(_OPENMP)", true},  // a preprocessor line
      {"#endif", true},
      {" #define X", false},  // only in column 1
  };
  for (const Case& c : cases) {
    // Padding to 80 columns turns the empty line into 80 blanks, so that case goes through the
    // blank search. In the SEQ00010 case the first non-blank stands at offset 72, just past the
    // last text column, and the line still counts as blank.
    EXPECT_EQ(isFixedFormComment(blankFilled(c.line, 80)), c.comment) << c.line;
  }
}

// A tab in the first six characters is replaced by blanks up to column 5, then column 6 gets the
// continuation digit or a blank. For "10" and a tab, "10" grows to five characters, a blank fills
// column 6 and "X = 1" starts in column 7. The 90 X's after a tab make 96 columns, cut to 80: six
// blanks and 74 X's.
TEST(FixedFormTest, TabFormat) {
  struct Case {
    const char* what;
    std::string line;
    std::string columns;  // what expandTabs makes of it
  } cases[] = {
      {"a tab first: the text in column 7", "\tCALL A", "      CALL A"},
      {"a label before the tab", "10\tX = 1", "10    X = 1"},
      {"a digit 1 to 9 after the tab: a continuation line", "\t1 B )", "     1 B )"},
      {"0 is no continuation mark", "\t0X", "      0X"},
      {"any later tab is a blank", " \t CALL\tB", "       CALL B"},
      {"a tab after the sixth character is only a blank", "      CALL\tB", "      CALL B"},
      {"at most 80 columns", "\t" + std::string(90, 'X'), "      " + std::string(74, 'X')},
  };
  for (const Case& c : cases) {
    // The old content must be gone from the result, since callers may hand in a string that
    // already holds text.
    std::string out = "old";
    EXPECT_TRUE(expandTabs(c.line, out)) << c.what;
    EXPECT_EQ(out, c.columns) << c.what;
  }
  // Without a tab the function returns before it clears the string, so a caller has to go on using
  // its own line and not `out`.
  std::string untouched = "old";
  EXPECT_FALSE(expandTabs("      CALL A", untouched));
  EXPECT_EQ(untouched, "old");
}

TEST(FixedFormTest, TrailingComments) {
  // `before` is the delimiter still open from the previous line and `open` the one left open after
  // this line, 0 for none; `after` is the part of the line in front of the trailing comment.
  struct Case {
    const char* what;
    std::string line;
    char before;
    std::string after;
    char open;
  } cases[] = {
      {"plain", "      X = 1 ! set X", 0, "      X = 1", 0},
      {"inside apostrophes", "      WRITE(6,*) 'HI! THERE' ! note", 0,
       "      WRITE(6,*) 'HI! THERE'", 0},
      {"inside double quotes", "      WRITE(6,*) \"DON'T! \" ! note", 0,
       "      WRITE(6,*) \"DON'T! \"", 0},
      {"doubled apostrophe", "      X = 'IT''S! OK' ! note", 0, "      X = 'IT''S! OK'", 0},
      {"constant left open", "      X = 'OPEN ! STILL", 0, "      X = 'OPEN ! STILL", '\''},
      {"constant carried over", "     1CLOSED' ! now a comment", '\'', "     1CLOSED'", 0},
      {"column 6 is no comment", "     !X = 1", 0, "     !X = 1", 0},
      {"columns 73 to 80 are never looked at", std::string(72, ' ') + "!SEQ0001", 0,
       std::string(72, ' ') + "!SEQ0001", 0},
      {"the rest of the line goes, 73 to 80 included",
       "      X = 1 !" + std::string(59, ' ') + "SEQ00010", 0, "      X = 1", 0},
  };
  for (const Case& c : cases) {
    // The line as read (its text) and as the 80-column line: the comment begins in the same place.
    for (const std::string& line : {c.line, blankFilled(c.line, 80)}) {
      // Set anew for each form of the line, because the call overwrites it.
      char open = c.before;
      const std::size_t start = trailingCommentStart(line, open);
      // Without a comment the start is the line's size, which differs between the short and the
      // padded form; filling both sides to 80 lets one expected text serve both.
      EXPECT_EQ(blankFilled(line.substr(0, start), 80), blankFilled(c.after, 80)) << c.what;
      EXPECT_EQ(open, c.open) << c.what;
    }
  }
}

// The searches of a line go sixteen bytes at a time, the last step over the line's last sixteen
// bytes: a mark is found in every column of a line of every length, before and after each step.
TEST(FixedFormTest, MarksFoundInEveryColumnOfLinesOfEveryLength) {
  // Below 16 bytes the searches go byte by byte or through a padded copy; from 16 on the last
  // block overlaps the one before. At length 20 it loads bytes 4 to 19 and shifts its flags right
  // by 12, so that bit 0 stands for byte 16. Lengths 81 and 82 are the ones that bring
  // surveyFixedFormLine into its loop after byte 64.
  for (std::size_t length = 1; length <= 82; ++length) {
    EXPECT_FALSE(isFixedFormComment(std::string(length, 'X'))) << length;
    std::string unchanged = "old";
    EXPECT_FALSE(expandTabs(std::string(length, 'X'), unchanged)) << length;
    char open = 0;
    EXPECT_EQ(trailingCommentStart(std::string(length, 'X'), open), length) << length;
    EXPECT_EQ(surveyFixedFormLine(std::string(length, 'X')), LineSurvey::kText) << length;
    EXPECT_EQ(surveyFixedFormLine(std::string(length, ' ')), LineSurvey::kBlankStart) << length;
    for (std::size_t at = 0; at < length; ++at) {
      const std::string where = std::to_string(length) + " bytes, column " + std::to_string(at + 1);
      std::string line(length, 'X');
      line[at] = '!';
      // Marks in columns 1 to 6 and from 73 on must neither begin a comment nor open a constant.
      const bool inText = at >= kTextStart && at < kLastTextColumn;
      open = 0;
      EXPECT_EQ(trailingCommentStart(line, open), inText ? at : length) << where;
      line[at] = '\'';
      open = 0;
      EXPECT_EQ(trailingCommentStart(line, open), length) << where;
      EXPECT_EQ(open, inText ? '\'' : 0) << where;
      line[at] = '\t';
      std::string out;
      // True even for a tab in column 81 or 82, which the cut to 80 columns then drops.
      EXPECT_TRUE(expandTabs(line, out)) << where;
      // Unlike the comment search, the survey flags a mark in every column, since it only decides
      // whether the line needs the closer look.
      for (const char mark : {'\t', '!', '\'', '"'}) {
        line[at] = mark;
        EXPECT_EQ(surveyFixedFormLine(line), LineSurvey::kMarked) << where << " " << mark;
      }
      std::string blanks(length, ' ');
      blanks[at] = 'X';
      EXPECT_EQ(isFixedFormComment(blanks), at >= kLastTextColumn) << where;
      EXPECT_EQ(surveyFixedFormLine(blanks), at < 16 ? LineSurvey::kText : LineSurvey::kBlankStart)
          << where;
    }
  }
}

// The length includes the blanks after each prefix: "PURE  " takes 6 and "ELEMENTAL " 10, which
// makes 16. A prefix counts only at the start and with a blank behind it, so PURE alone gives 0.
TEST(FixedFormTest, DeclarationPrefixes) {
  struct Case {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"RECURSIVE SUBROUTINE X", 10},
      {"PURE  ELEMENTAL REAL FUNCTION F(X)", 16},
      {"IMPURE NON_RECURSIVE FUNCTION G(X)", 21},
      {"MODULE PROCEDURE X", 7},
      {"RECURSIVESUBROUTINE X", 0},
      {"PURE", 0},
      {"SUBROUTINE PURE", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(declarationPrefixLength(c.text), c.length) << c.text;
}

// Sources in the style of the widely used linear-algebra libraries: each file opens with a
// "*" comment block that repeats the routine's declaration line.
const testing::SourceFiles kLibrary = {
    {"DSWEEP.F",
     {"*> \\brief \\b DSWEEP applies one sweep to a matrix",
      "*",
      "*  Definition:",
      "*  ===========",
      "*",
      "*       SUBROUTINE DSWEEP( N, A, LDA, INFO )",
      "*",
      "      SUBROUTINE DSWEEP( N, A, LDA, INFO )",
      "*",
      "*     .. Scalar Arguments ..",
      "      INTEGER            INFO, LDA, N",
      "      DOUBLE PRECISION   A( LDA, * ), T",
      "",
      "      IF( N.LT.0 ) THEN",
      "         INFO = -1",
      "         CALL XERBLA( 'DSWEEP', -INFO )   ! report the bad argument",
      "         RETURN",
      "      END IF",
      "",
      "      CALL DSCALE( N, A, LDA ) ! CALL NOTME",
      "      WRITE( 6, * ) 'DON''T CALL ME! NOW'",
      "      WRITE( 6, * ) \"IT'S A CALL X\"",
      "      T = DNORM2( N, A )",
      "      CALL DRECURSIVELONGNAME22X( N,",
      "",
      "     $                            A )",
      "      RETURN",
      "      END"}},
    {"DUTIL.F",
     {"*  Definition:", "*       RECURSIVE SUBROUTINE DRECURSIVELONGNAME22X( N, A )",
      "      RECURSIVE SUBROUTINE DRECURSIVELONGNAME22X( N, A )",
      "      IF( N.GT.1 ) CALL DRECURSIVELONGNAME22X( N-1, A )", "      CALL DSCALE( N, A, 1 )",
      "      END", "*       DOUBLE PRECISION FUNCTION DNORM2( N, X )",
      "        DOUBLE PRECISION FUNCTION DNORM2( N, X )", "      DNORM2 = DDOT( N, X, X )",
      "      END", "      PURE INTEGER FUNCTION DDOT( N, X, Y ) ! inner product", "      DDOT = 0",
      "      END", "      SUBROUTINE DSCALE( N, A, LDA )", "      END"}},
};

TEST(FixedFormTest, LibrarySourcesWithTheMode) {
  const auto plain = scanFiles(kLibrary, {"DSWEEP", "--fixed-form"});
  // DSWEEP's calls show the rules at work: NOTME stands in a trailing comment, ME and X inside
  // constants, and none of them gets an entry, while the call continued across an empty line does.
  // Names are cut to 20 characters in the entries, and the routine's call to itself leaves none.
  EXPECT_FALSE(plain.stopped);
  EXPECT_EQ(plain.entries,
            (Entries{"2 DSWEEP", "3 XERBLA", "3 DSCALE", "3 DRECURSIVELONGNAME22",
                     "2 DRECURSIVELONGNAME22", "3 DSCALE", "4 DNORM2", "4 DDOT", "2 DSCALE"}));
  EXPECT_EQ(plain.console, "\r\nDSWEEP.F    \r\nDUTIL.F     ");

  // With -F the console lists both function names ahead of the first file, and DSWEEP gets its
  // reference to DNORM2 although that function is declared in the later file. The assignments to
  // DNORM2 and DDOT inside their own functions add no reference.
  const auto functions = scanFiles(kLibrary, {"DSWEEP", "--FIXED-FORM", "-F"});
  EXPECT_FALSE(functions.stopped);
  EXPECT_EQ(functions.entries, (Entries{"2 DSWEEP", "3 XERBLA", "3 DSCALE", "5 DNORM2",
                                        "3 DRECURSIVELONGNAME22", "2 DRECURSIVELONGNAME22",
                                        "3 DSCALE", "4 DNORM2", "5 DDOT", "4 DDOT", "2 DSCALE"}));
  EXPECT_EQ(functions.console,
            "\r\nListing all FUNCTION names.\r\nDNORM2              \r\nDDOT                "
            "\r\nDSWEEP.F    \r\nDUTIL.F     ");
}

TEST(FixedFormTest, LibrarySourcesWithoutTheMode) {
  // The columns-only rules take the "*" lines for statements: the declarations in the comment
  // blocks come first, the real ones are refused as duplicates and their calls are lost;
  // RECURSIVE SUBROUTINE is no declaration.
  const auto s = scanFiles(kLibrary, {"DSWEEP"});
  EXPECT_FALSE(s.stopped);
  // DSCALE has no copy of its declaration in a comment, so its real one is taken. DDOT is missing
  // because PURE stands in front of its declaration.
  EXPECT_EQ(s.entries, (Entries{"2 DSWEEP", "4 DNORM2", "2 DSCALE"}));
  EXPECT_EQ(s.console,
            "\r\nDSWEEP.F    \r\nWARNING: Double SUBROUTINE declaration.\r\nFirst declaration is "
            "used!\r\nSUBROUTINE: DSWEEP\r\nDUTIL.F     \r\nWARNING: Double FUNCTION "
            "declaration.\r\nFirst declaration is used!\r\nFUNCTION: DNORM2");
}

TEST(FixedFormTest, NamesOfAnyLength) {
  const std::string name = "AVERYLONGSUBROUTINENAME_OF_30X";
  const auto s = scanFiles(
      {{"A.F",
        {"      PROGRAM " + name, "      CALL X", "      SUBROUTINE " + name, "      CALL Y"}}},
      {"M", "--fixed-form"});
  // Compared whole, so the two declarations differ from each other in nothing but kind.
  EXPECT_EQ(s.entries, (Entries{"1 AVERYLONGSUBROUTINEN", "3 X", "2 AVERYLONGSUBROUTINEN", "3 Y"}));

  // The trailing comment is removed before the name is looked for, so its words cannot pass for
  // one and the scan stops. The echoed line ends at SUBROUTINE, and the file's first line is
  // reported as 0.
  const auto missing =
      scanFiles({{"A.F", {"      SUBROUTINE   ! no name"}}}, {"M", "--fixed-form"});
  EXPECT_TRUE(missing.stopped);
  EXPECT_EQ(missing.console,
            "\r\nA.F         \r\nNAME TOO LONG\r\nFILE: A.F                 \r\nLINE#           "
            "0:       SUBROUTINE\r\n \r\n\r\n");
}

TEST(FixedFormTest, TheSwitchCountsWhereverItStands) {
  // By the columns-only rules the comment declares M, the real declaration is refused, and its
  // call is lost.
  const testing::SourceFiles files = {
      {"A.F", {"*     SUBROUTINE M", "      SUBROUTINE M", "      CALL X"}}};
  const Entries columnsOnly = {"2 M"};
  const Entries fixed = {"2 M", "3 X"};
  EXPECT_EQ(scanFiles(files, {"M"}).entries, columnsOnly);
  // The switch is tried ahead of the name and as the eighth argument, there in mixed case.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--fixed-form", "M"},
        std::vector<std::string>{"M", "a", "b", "c", "d", "e", "f", "--FIXED-form"}}) {
    EXPECT_EQ(scanFiles(files, args).entries, fixed) << args.front();
  }
}

}  // namespace
}  // namespace callmap
