/*
 * Runs the function pre-pass over small source files written to a temporary directory and compares
 * the names listed, the console bytes and whether the run stopped with what is expected. The table
 * tests go through prePass, which runs each input twice, passing over idle statements and reading
 * every statement, and requires both runs to agree before the expected values are checked. The
 * random tests have no expected list: they build files from word pieces, cut them at awkward
 * places and rely on the agreement of the two readings alone. The file name's extension and the
 * options choose the rules a file is read by, so the same list is tested by the columns-only,
 * fixed-form and free-form rules.
 */
#include "scanner/function_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/statement_skip.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::filled;
using testing::PhaseRun;
using testing::sourceText;
using testing::TempDir;

using Files = std::vector<std::pair<std::string, std::vector<std::string>>>;

// What one run leaves behind, filled in even when the run stopped partway. Entry i of `texts` and
// entry i of `names` belong to the same declaration: the first as declared, the second cut or
// padded to its field.
struct PrePass {
  std::vector<std::string> texts;  // full names, in list order
  std::vector<std::string> names;  // as stored
  std::string console;             // after the command-line report
  bool stopped = false;
};

// Every call has its own directory and run context, so nothing listed by one run reaches the next.
// The file names are entered by hand in the order given; that order decides the order of the list
// and which of two equal names is the first and stays.
PrePass prePassOf(const std::vector<std::pair<std::string, std::string>>& files,
                  const std::vector<std::string>& options,
                  PrePassReading reading = PrePassReading::kPassingOver) {
  TempDir dir;
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
  std::vector<std::string> arguments = {"M", "-F"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  PhaseRun run(dir.path, arguments);
  // Taken after the command line has been handled and before the pre-pass writes anything, so that
  // cutting the console at this length leaves the pre-pass's own output.
  const std::size_t reportSize = run.console().size();
  for (const auto& file : files) run.ctx.sources.fileNames.push_back(file.first);
  PrePass result;
  // The lists are read after a stop as well: a run that stops for capacity still holds the names
  // stored up to then.
  result.stopped = run.stops([&] { listFunctionNames(scanOf(run.ctx), reading); });
  result.texts = run.ctx.functions.functionTexts;
  result.names = run.ctx.functions.functionNames;
  // Holds after a stop too, because storeFunctionName tests the capacity before it adds to either
  // list.
  EXPECT_EQ(run.ctx.functions.functionNames.size(), result.texts.size());
  if (!result.stopped) {
    EXPECT_EQ(run.ctx.functions.functionNames.size(), result.texts.size());
  }
  result.console = run.console().substr(reportSize);
  return result;
}

// The pre-pass as it runs, after checking that reading every statement finds the same.
PrePass prePass(const Files& files, const std::vector<std::string>& options = {}) {
  // Returns the faster reading's result, so a caller's expectations test the reading the program
  // uses by default. For a file read by the columns-only rules both runs take the same path, since
  // the reading mode is handed only to the fixed-form and free-form statement readers.
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& [name, lines] : files) texts.emplace_back(name, sourceText(lines));
  const PrePass fast = prePassOf(texts, options);
  const PrePass full = prePassOf(texts, options, PrePassReading::kEveryStatement);
  EXPECT_EQ(fast.texts, full.texts);
  EXPECT_EQ(fast.console, full.console);
  EXPECT_EQ(fast.stopped, full.stopped);
  return fast;
}

// A seeded generator for the random files of the tests below: a number below n.
struct Random {
  // The state wraps modulo 2^32, so a seed gives the same row of numbers on every run. The low 8
  // bits are shifted out because they repeat quickly: multiplier and increment are both odd, so
  // the lowest bit just alternates, and next(2) taken from it would give 0, 1, 0, 1. `n` must not
  // be 0, as it is the divisor.
  std::uint32_t seed;
  std::uint32_t operator()(std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  }
};

// The pre-pass over one file, read both ways: they must find the same. The number of names.
std::size_t namesReadBothWays(const std::string& name, const std::string& bytes,
                              const std::vector<std::string>& options) {
  // Takes the file's bytes as they are, not a list of lines, so that the CR LF ends and odd line
  // lengths of a random file reach the reader unchanged. Comparing the consoles also checks that
  // the names were echoed in the same order.
  const std::vector<std::pair<std::string, std::string>> files = {{name, bytes}};
  const PrePass fast = prePassOf(files, options);
  const PrePass full = prePassOf(files, options, PrePassReading::kEveryStatement);
  EXPECT_EQ(fast.texts, full.texts);
  EXPECT_EQ(fast.console, full.console);
  return fast.texts.size();
}

// A random file of `pieces` (in free form or by the fixed-form rules): each statement is a
// piece or two, written as a comment, an idle line, a plain line, or cut at random places over
// continuation lines with comment lines between; CR LF ends, and long or many lines in some.
std::string randomSource(Random& next, int file, const std::vector<std::string>& pieces,
                         bool freeForm) {
  // Draws everything from `next`, so adding, removing or reordering a draw changes the rest of
  // this file and all the files made after it. The line end is chosen once per file: CR LF in
  // about one of four.
  std::string bytes;
  const std::string end = next(4) == 0 ? "\r\n" : "\n";
  // From 20 to 219 statements, but up to 3019 in files 0, 6, 12 and so on.
  const int statements = 20 + static_cast<int>(next(file % 6 == 0 ? 3000 : 200));
  for (int i = 0; i < statements; ++i) {
    std::string text = pieces[next(pieces.size())];
    // A second piece in about one text of three puts a keyword behind other words. In free form
    // half of these are joined by ";", which makes the second piece a statement of its own on the
    // same line.
    if (next(3) == 0) text += (freeForm && next(2) == 0 ? "; " : " ") + pieces[next(pieces.size())];
    // Three of the eight outcomes write the text on one line and go on to the next statement; the
    // other five leave the switch and have it cut over continuation lines.
    switch (next(8)) {
      case 0:
        bytes += (freeForm ? "! " : next(2) == 0 ? "C     " : "   !  ") + text + end;
        continue;
      case 1:
        // By the fixed-form rules the text follows an assignment, so the line holds the words the
        // search looks for without beginning with them: the faster reading must stop there and
        // still list nothing from it.
        bytes += (freeForm ? "#ifdef " : "      Y = Z + W(1, 2)") + text + end;
        continue;
      case 2:
        // By the fixed-form rules 0 to 89 blanks move the text through all the columns. With none,
        // the C of "CALL Q(" stands in column 1 and makes a comment line; with 5, the first
        // character stands in column 6 and marks a continuation; with 72 or more, the whole text
        // lies past the last column that counts.
        bytes += std::string(next(freeForm ? 4 : 90), ' ') + text + end;
        continue;
      default:
        break;
    }
    // The text cut at random places: by the fixed-form rules each piece on a continuation line
    // (now and then in tab format, or followed by columns 73 on); in free form joined by "&",
    // the next piece with or without its own.
    for (std::size_t at = 0; at < text.size();) {
      // Between 1 and all of the characters that remain, so each round moves on and the last piece
      // ends exactly at the end of the text. The loop's condition keeps the argument of next above
      // 0.
      const std::size_t length = 1 + next(static_cast<std::uint32_t>(text.size() - at));
      const std::string piece = text.substr(at, length);
      // Must be settled before `at` moves on; after that, `at` tells whether more pieces follow,
      // which decides on the "&" at the end of a free-form line.
      const bool first = at == 0;
      at += length;
      // Before about one continuation in five stands a comment line or an empty line, which must
      // not end the statement being continued.
      if (!first && next(5) == 0) bytes += (next(2) == 0 ? (freeForm ? "!" : "*") : "") + end;
      std::string line;
      if (freeForm) {
        // The first piece gets 0 to 2 blanks in front; a later one begins with "&" about half the
        // time. Every piece but the last ends with "&", about one in four with blanks before it
        // and a comment after it.
        line = (first ? std::string(next(3), ' ') : next(2) == 0 ? "  &" : "") + piece;
        if (at < text.size()) line += next(4) == 0 ? "  & ! more" : "&";
      } else {
        // Six blanks put the first piece at column 7. A later one carries its mark in column 6,
        // or, about one time in six, has a tab and a digit instead. The 0 to 2 blanks that follow
        // can fall inside a word that was cut.
        line = (first          ? "      "
                : next(6) == 0 ? "\t1"
                               : "     &") +
               std::string(next(3), ' ') + piece;
        // About one line in ten repeats its piece past column 72, behind "SEQ". A FUNCTION
        // standing there must neither be listed nor alter the statement.
        if (next(10) == 0) line = filled(line, 72) + "SEQ" + piece;
      }
      bytes += line + end;
    }
  }
  return bytes;
}

// Sixty random files of `pieces`, each read both ways.
void expectRandomFilesAgree(const std::vector<std::string>& pieces, std::uint32_t seed,
                            bool freeForm) {
  // One generator serves all sixty files, so a file depends on those before it: to see a failing
  // file again, run from the seed up to the number in the trace.
  Random next{seed};
  std::size_t found = 0;
  for (int file = 0; file < 60; ++file) {
    SCOPED_TRACE("file " + std::to_string(file));
    const std::string bytes = randomSource(next, file, pieces, freeForm);
    // The name R.f90 is enough for the free-form rules, whereas R.f is read by the fixed-form
    // rules only with the option.
    found += namesReadBothWays(
        freeForm ? "R.f90" : "R.f", bytes,
        freeForm ? std::vector<std::string>{} : std::vector<std::string>{"--fixed-form"});
  }
  // Two readings that both found nothing would agree as well. More than one name per file on
  // average shows that the pieces still form declarations after the cutting.
  EXPECT_GT(found, 60u);  // the files hold heads
}

// The letters that the lines are searched for count once, in either case.
static_assert(splitLetterCount(
                  {{{{{'F', 'U', 'N'}, 0}, {{'R', 'F', 'A'}, 1}, {{'T', 'R', 'Y'}, 2}}}, 3}) == 2);
// The number beside each word is the index of its split letter: F is at 0 in FUN and f at 1 in
// rfa. They differ only in case, so the count is 1.
static_assert(splitLetterCount({{{{{'F', 'U', 'N'}, 0}, {{'r', 'f', 'a'}, 1}}}, 2}) == 1);
// The split letters here are A, E, I, J and M, five different ones.
static_assert(splitLetterCount({{{{{'A', 'B', 'C'}, 0},
                                  {{'D', 'E', 'F'}, 1},
                                  {{'G', 'H', 'I'}, 2},
                                  {{'J', 'K', 'L'}, 0},
                                  {{'M', 'N', 'O'}, 0}}},
                                5}) == 5);

// The console bytes expected for names listed in this order without --unlimited. Each line begins
// with its CR LF, so nothing follows the last name; F is written as F and 19 blanks, and a longer
// name loses all after its 20th character.
std::string echo(const std::vector<std::string>& names) {
  std::string bytes = "\r\nListing all FUNCTION names.";
  for (const auto& n : names) bytes += "\r\n" + blankFilled(n.substr(0, 20), 20);
  return bytes;
}

// Columns-only rules: each line is judged alone, and a declaration that fails a test is passed
// over without a message. The console is compared as well, which shows that a name met again, such
// as AREA in small letters, is not echoed a second time.
TEST(FunctionPrePassTest, Lines) {
  using Names = std::vector<std::string>;
  // The column limit in numbers: 6 blanks, the 16 characters of DOUBLE PRECISION and one blank put
  // FUNCTION at offset 23, column 24, and DPF is listed; one more blank makes it offset 24, and
  // the line is passed over. In "an array named FUNCTION" the "(" comes right after the keyword
  // and its blank, so the name is empty and nothing is stored.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Names expected;
  } cases[] = {
      {"typed, in either case",
       {"      REAL FUNCTION AREA (R)", "      real function area(r)"},
       {"AREA"}},
      {"untyped at column 7", {"      FUNCTION F(X)"}, {"F"}},
      {"keyword at column 24", {"      DOUBLE PRECISION FUNCTION DPF(X)"}, {"DPF"}},
      {"keyword at column 25", {"      DOUBLE PRECISION  FUNCTION DPF(X)"}, {}},
      {"type word with a length",
       {"      CHARACTER*20 FUNCTION NAMEF(I)", "      INTEGER*2 FUNCTION IF2(I)"},
       {"NAMEF", "IF2"}},
      {"( only on the continuation line", {"      REAL FUNCTION F", "     1(X)"}, {}},
      {"no FUNCTION", {"      SUBROUTINE S(X)", "      X = Y(1)"}, {}},
      {"type word not at column 7", {"        REAL FUNCTION R(X)"}, {}},
      {"comment line", {"C     REAL FUNCTION OLD(X)", "c     FUNCTION OLD2(X)"}, {}},
      {"star in column 1 is no comment", {"*     REAL FUNCTION OLD(X)"}, {"OLD"}},
      {"an array named FUNCTION", {"      REAL X, FUNCTION (5)"}, {}},
      {"names agreeing in 20 characters are one",
       {"      FUNCTION ABCDEFGHIJKLMNOPQRSTUV(X)", "      FUNCTION ABCDEFGHIJKLMNOPQRSTWX(X)"},
       {"ABCDEFGHIJKLMNOPQRSTUV"}},
      {"columns 73 to 80 keep their case",
       {"      FUNCTION F(X)" + std::string(53, ' ') + "function"},
       {"F"}},
  };
  for (const Case& c : cases) {
    const PrePass p = prePass({{"A.FOR", c.lines}});
    EXPECT_FALSE(p.stopped) << c.what;
    EXPECT_EQ(p.texts, c.expected) << c.what;
    EXPECT_EQ(p.console, echo(c.expected)) << c.what;
  }
}

// --fixed-form: heads, interface blocks and ENTRY statements split over continuation lines in
// every awkward way; the pre-pass passes over the statements that hold none of their words,
// and must find what reading every statement finds (prePass checks both readings).
TEST(FunctionPrePassTest, FixedFormHeadsSplitOverLines) {
  using Names = std::vector<std::string>;
  const auto at72 = [](const std::string& text, const std::string& tail) {
    return filled(text, 72).substr(0, 72) + tail;  // the text to column 72, then columns 73 on
  };
  // The blanks in "split at column 72" are counted: 6 + 62 + 4 characters end FUNC in column 72,
  // and 6 + 65 + 1 do the same for a lone F. What follows on those lines lies past the text and
  // must not join the word. The NOT... names would appear if the skipping missed a split
  // SUBROUTINE or PROGRAM, since the ENTRY after it would still be taken as belonging to the
  // FUNCTION.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Names expected;
  } cases[] = {
      {"type word alone on the first line", {"      REAL", "     &FUNCTION F(X)"}, {"F"}},
      {"split inside the keyword", {"      REAL FUNC", "     &TION G(X)"}, {"G"}},
      {"split after its first letter", {"      REAL F", "     &UNCTION H(X)"}, {"H"}},
      {"split after two letters", {"      REAL FU", "     &NCTION H2(X)"}, {"H2"}},
      {"one letter a line",
       {"      INTEGER", "     1F", "     2U", "     3N", "     4CTION K(I)"},
       {"K"}},
      {"comment, blank, star and # lines between the pieces",
       {"      REAL FUNC", "C     FUNCTION NOT(X)", "*", "", "#if 0", "     &TION M(X)"},
       {"M"}},
      {"tab format", {"\tREAL FUNC", "\t1TION T(X)", "\tREAL\tFUNCTION T2(X)"}, {"T", "T2"}},
      {"columns 73 on ignored", {at72("      REAL FUNC", "TIONXXXX"), "     &TION P(X)"}, {"P"}},
      {"split at column 72",
       {"      REAL", at72("     &" + std::string(62, ' ') + "FUNC", "TIONXXXX"),
        "     &TION P2(X)", "      REAL", at72("     &" + std::string(65, ' ') + "F", "XXXXXXXX"),
        "     &UNCTION P3(X)"},
       {"P2", "P3"}},
      {"the keyword past column 72", {at72("      X = 1", "FUNCTION"), "     &Q(X)"}, {}},
      {"a trailing comment cut before the split",
       {"      REAL FUNC ! the rest follows", "     &TION Q(X)"},
       {"Q"}},
      {"inside a character constant", {"      X = 'REAL FUNC", "     &TION QC(X)'"}, {}},
      {"small letters", {"      real func", "     &tion lc(x)"}, {"LC"}},
      {"blanks or a trailing comment after the split",
       {"      X = 1", "      Y = 2", "      REAL F   ", "     &UNCTION T3(X)",
        "      REAL F! note", "     &UNCTION T4(X)"},
       {"T3", "T4"}},
      {"comment lines that are no comment by column 1",
       {"      X = 1", "      Y = 2", "   !  REAL FUNCTION NOTME(X)", "      REAL FUNCTION YES(X)",
        "      Y = 2", "      Z = 3", std::string(72, ' ') + "FUNCTION",
        "      REAL FUNCTION YES2(X)"},
       {"YES", "YES2"}},
      {"after a long idle stretch",
       {"      X = 1", "      Y = FULL(2)", "      IF (A) THEN", "      END IF", "      CALL S(",
        "     &  B, C)", "      REAL", "     &FUNCTION LATE(X)"},
       {"LATE"}},
      {"an interface block split in every way",
       {"      INTER", "     &FACE", "      REAL FUNCTION IN1(X)", "      END INTE", "     &R",
        "     &F", "     &ACE", "      REAL FUNCTION AFTER(X)", "      INTERF", "     &ACE",
        "      REAL FUNCTION IN2(X)", "      END INTERFACE", "      REAL FUNCTION LAST",
        "     &(X)"},
       {"AFTER", "LAST"}},
      {"ENTRY after a FUNCTION, split",
       {"      REAL FUNCTION E1(X)", "      X = 1", "      EN", "     &TRY E2", "      ENT",
        "     &R", "     &Y E3", "      ENTR", "     &Y E4"},
       {"E1", "E2", "E3", "E4"}},
      {"a split SUBROUTINE ends the FUNCTION",
       {"      REAL FUNCTION E1(X)", "      SU", "     &BROUTINE S", "      ENTRY NOTF",
        "      REAL FUNCTION E5(X)", "      SUBR", "     &OUTINE S2", "      ENTRY NOTG",
        "      REAL FUNCTION E7(X)", "      SU", "     &B", "     &ROUTINE S3", "      ENTRY NOTH"},
       {"E1", "E5", "E7"}},
      {"a split PROGRAM ends the FUNCTION",
       {"      REAL FUNCTION E1(X)", "      PRO", "     &GRAM P", "      ENTRY NOTP",
        "      REAL FUNCTION E6(X)", "      PROG", "     &RAM P2", "      ENTRY NOTQ"},
       {"E1", "E6"}},
  };
  for (const Case& c : cases) {
    // The option makes the file one that is read statement by statement; without it, A.f would not
    // have its continuation lines joined by these rules.
    const PrePass p = prePass({{"A.f", c.lines}}, {"--fixed-form"});
    EXPECT_FALSE(p.stopped) << c.what;
    EXPECT_EQ(p.texts, c.expected) << c.what;
  }
}

// Random fixed-form files made of the words the pre-pass looks for, cut at random places over
// continuation lines, among idle statements, comments, tabs, "!" and quotes, CR LF ends and
// long lines, over more than one read: both readings find the same.
TEST(FunctionPrePassTest, FixedFormRandomFilesAgreeWithTheFullReading) {
  // RFA, TRY, UBR and OGR are the bare letter groups the search looks for, so the skipping stops
  // at statements that change nothing. FULL comes close to FUN without matching. 'FUNC and TION'
  // open and close a character constant in separate pieces, which can turn the text between them
  // into a constant.
  const std::vector<std::string> pieces = {"REAL FUNCTION F",
                                           "INTEGER FUNCTION G(I)",
                                           "FUNCTION H(X)",
                                           "INTERFACE",
                                           "END INTERFACE",
                                           "ENTRY E",
                                           "SUBROUTINE S",
                                           "PROGRAM P",
                                           "X = FULL(1)",
                                           "IF (A) THEN",
                                           "END IF",
                                           "CALL Q(",
                                           "'FUNC",
                                           "TION'",
                                           "! FUNCTION C",
                                           "\tFUNCTION",
                                           "fUnCtIoN lc(x)",
                                           "RFA",
                                           "TRY",
                                           "UBR",
                                           "OGR",
                                           "ABSTRACT INTERFACE",
                                           "RECURSIVE FUNCTION R(N)",
                                           "DOUBLE PRECISION FUNCTION D(X)"};
  expectRandomFilesAgree(pieces, 2026, false);
}

// The list is emptied once per pre-pass, not per file, so F of the second file is already known.
// It is dropped before the echo, which is why the console shows it once.
TEST(FunctionPrePassTest, SameFunctionInTwoFilesIsStoredOnce) {
  const PrePass p = prePass({{"A.FOR", {"      FUNCTION F(X)", "      FUNCTION G(X)"}},
                             {"B.FOR", {"      INTEGER FUNCTION F(X)"}}});
  EXPECT_EQ(p.texts, (std::vector<std::string>{"F", "G"}));
  EXPECT_EQ(p.console, echo({"F", "G"}));
}

// Both lines pass the quick tests because they hold a "(": the first in CHARACTER*(*), the second
// in column 73. In the first only blanks follow the keyword up to column 72. In the second, 6
// blanks, the keyword with its blank and 57 letters fill exactly 72 columns, so no end of the name
// is found within the text.
TEST(FunctionPrePassTest, MissingNameStopsWithTheSourceLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // Counted from 1. The first case has a comment line in front, so its 2 shows that passed-over
    // lines are counted.
    int lineNumber;
  } cases[] = {
      {"name on the continuation line", {"C", "      CHARACTER*(*) FUNCTION", "     1UP(S)"}, 2},
      {"name not ended by column 72", {"      FUNCTION " + std::string(57, 'A') + "(X)"}, 1},
  };
  for (const Case& c : cases) {
    const PrePass p = prePass({{"A.FOR", c.lines}});
    EXPECT_TRUE(p.stopped) << c.what;
    // Rebuilds the 80-column line the report prints: blank-filled, with capitals in columns 1 to
    // 72 only, as the examination leaves columns 73 to 80 in their own case.
    std::string line = blankFilled(c.lines[c.lineNumber - 1], 80);
    for (std::size_t i = 0; i < 72; ++i) line[i] = toCapital(line[i]);
    // The report breaks the source line after 60 characters and puts the other 20 on a second
    // line; both parts keep their trailing blanks.
    EXPECT_EQ(p.console,
              "\r\nListing all FUNCTION names.\r\nFUNCTION NAME NOT FOUND\r\nFILE: "
              "A.FOR               \r\nLINE#           " +
                  std::to_string(c.lineNumber) + ": " + line.substr(0, 60) + "\r\n" +
                  line.substr(60) + "\r\n \r\n\r\n")
        << c.what;
  }
}

// Lines without the letters "FU" are passed over in the read buffer, only counted: the line
// number of the report stays right over many reads, with "FU" in other lines, CR LF line ends
// and long lines.
TEST(FunctionPrePassTest, LineNumberAfterManyLinesPassedOver) {
  // The "(" of *(*) lets this line through to the examination, where the missing name stops the
  // run; a stop is the only way to see the line count.
  const std::string bad = "      CHARACTER*(*) FUNCTION";
  struct Case {
    const char* what;
    std::string line;  // repeated before the bad line
    std::string end;   // each line's end
  } cases[] = {
      {"plain lines", "      X = A(I) + B(J)", "\n"},
      {"FU in other lines", "C     fUNNY: X = FU(1) + 2", "\n"},
      {"CR LF line ends", "      X = A(I) + B(J)", "\r\n"},
      {"long lines", "      X = " + std::string(150, 'Q'), "\n"},
      {"empty lines", "", "\n"},
  };
  for (const Case& c : cases) {
    // With 0 and 1 the bad line is the first or second of the file; the large counts make the line
    // number depend on the counting of thousands of lines passed over.
    for (const int before : {0, 1, 5000, 20011}) {
      std::string bytes;
      for (int i = 0; i < before; ++i) bytes += c.line + c.end;
      bytes += bad + c.end + "     1UP(S)" + c.end;
      TempDir dir;
      dir.write("A.FOR", bytes);
      PhaseRun run(dir.path, {"M", "-F"});
      run.ctx.sources.fileNames.push_back("A.FOR");
      EXPECT_TRUE(run.stops([&] { listFunctionNames(scanOf(run.ctx)); })) << c.what;
      // The number is set to the right in 11 columns: after 5000 lines the bad one is 5001,
      // written as 7 blanks and 4 digits.
      EXPECT_NE(
          run.console().find("LINE# " + std::string(11 - std::to_string(before + 1).size(), ' ') +
                             std::to_string(before + 1) + ": "),
          std::string::npos)
          << c.what << " " << before;
    }
  }
}

// The limit is tested when a new name arrives, so 500 names fit and only the 501st stops the run.
// It has been echoed by then, hence all 501 names in the expected console although it is not
// stored.
TEST(FunctionPrePassTest, FiveHundredNamesFitAndTheNextIsEchoedThenStops) {
  std::vector<std::string> lines, names;
  for (int i = 1; i <= 501; ++i) {
    names.push_back("F" + std::to_string(i));
    lines.push_back("      FUNCTION " + names.back() + "(X)");
  }
  std::vector<std::string> first500(lines.begin(), lines.end() - 1);
  const PrePass fits = prePass({{"A.FOR", first500}});
  EXPECT_FALSE(fits.stopped);
  EXPECT_EQ(fits.texts.size(), 500u);

  const PrePass full = prePass({{"A.FOR", lines}});
  EXPECT_TRUE(full.stopped);
  EXPECT_EQ(full.console, echo(names) + "\r\nMaximum number of FUNCTION names exceeded\r\n\r\n");
}

// Unlike the fixed-form rules, these list the functions declared in interface bodies. A head
// without a name, as in "real function", is no declaration and must not stop the run. The last
// name has 24 characters: its full text is kept, while the console shows the first 20,
// A_FUNCTION_OF_26_LET.
TEST(FunctionPrePassTest, FreeFormStatements) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Names expected;
  } cases[] = {
      {"typed and prefixed heads, in any case",
       {"function f(x) result(y)", "  Integer Function Count_It(n)",
        "pure real(kind=8) function dist(a, b)", "elemental character(len=*) function up(s)",
        "recursive type(node) function walk(t)", "real*8 pure function r8(x)",
        "module class(shape) function area(s)", "double precision function dp(x)"},
       {"F", "COUNT_IT", "DIST", "UP", "WALK", "R8", "AREA", "DP"}},
      {"a head across lines, after a ';' and a label",
       {"real(kind=8) &", "  & function &", "  long_head(x)", "x = 1; integer function semi(i)",
        "10 logical function labelled(l)"},
       {"LONG_HEAD", "SEMI", "LABELLED"}},
      {"interface bodies count",
       {"module m", "  interface", "    module real function mean(x)", "    end function mean",
        "    pure function f(x)", "    end function", "  end interface", "end module"},
       {"MEAN", "F"}},
      {"no heads",
       {"! real function in_comment(x)", "#if 0", "#  define real function not_here(x)",
        "print *, 'real function quoted(x)'", "real function", "subroutine s(x)", "x = function(1)",
        "real x, y(10)", "end function f", "call function_of(x)"},
       {}},
      {"a name longer than 20 characters, kept whole",
       {"integer function a_function_of_26_letters(i)"},
       {"A_FUNCTION_OF_26_LETTERS"}},
  };
  for (const Case& c : cases) {
    const PrePass p = prePass({{"A.f90", c.lines}});
    EXPECT_FALSE(p.stopped) << c.what;
    EXPECT_EQ(p.texts, c.expected) << c.what;
    EXPECT_EQ(p.console, echo(c.expected)) << c.what;
  }
}

// Free form: heads, interface blocks, types and ENTRY statements split by "&" in every awkward
// way; the pre-pass passes over the statements that hold none of their words (prePass checks
// that reading every statement finds the same).
TEST(FunctionPrePassTest, FreeFormHeadsSplitOverLines) {
  using Names = std::vector<std::string>;
  // AREA comes after AREA_SQ although its binding stands earlier in the file: names that stand for
  // a FUNCTION are added once all files are read, when it is known which of their targets are
  // FUNCTIONs. In the case of the split SUBROUTINE, NOG and NOP stay out because neither ENTRY
  // follows a FUNCTION's head any more.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Names expected;
  } cases[] = {
      {"split inside the keyword", {"x = 1", "real fu&", "&nction f1(x)"}, {"F1"}},
      {"a continuation line without its &", {"x = 1", "real f&", "unction f2(x)"}, {"F2"}},
      {"one letter a line", {"y = 2", "integer f&", "&u&", "  &n&", "&ction f4(i)"}, {"F4"}},
      {"comment, blank and # lines between the pieces",
       {"z = 3", "real func&", "! function not(x)", "", "#if 0", "  &tion f5(x)"},
       {"F5"}},
      {"inside a character constant", {"print *, 'real fun&", "&ction not(x)'"}, {}},
      {"an interface block split",
       {"x = 1", "inter&", "&face", "function in1(x)", "end function", "end inter&", "&face",
        "x = 2", "function f6(x)"},
       {"IN1", "F6"}},
      {"a type's binding, the type split",
       {"module m", "ty&", "&pe :: shape", "contains", "procedure :: area => area_sq", "end type",
        "contains", "x = 1", "real function area_sq(s)", "end function", "end module"},
       {"AREA_SQ", "AREA"}},
      {"ENTRY after a FUNCTION, split",
       {"real function g1(x)", "x = 1", "ent&", "&ry g2", "y = 2", "en&", "try g3"},
       {"G1", "G2", "G3"}},
      {"a split SUBROUTINE ends the FUNCTION",
       {"real function g4(x)", "x = 1", "su&", "&b&", "&routine s", "entry nog", "pro&", "&gram p",
        "entry nop"},
       {"G4"}},
      {"after semicolons", {"x = 1; y = 2", "z = 3; real function g5(x)", "w = 4"}, {"G5"}},
  };
  for (const Case& c : cases) {
    const PrePass p = prePass({{"A.f90", c.lines}});
    EXPECT_FALSE(p.stopped) << c.what;
    EXPECT_EQ(p.texts, c.expected) << c.what;
  }
}

// Random free-form files made of the words the pre-pass looks for, cut by "&" at random places,
// among idle statements, comments, ";", quotes and "#" lines: both readings find the same.
TEST(FunctionPrePassTest, FreeFormRandomFilesAgreeWithTheFullReading) {
  // Besides heads, these change the state the skipping depends on: nothing is passed over inside
  // an interface block or a type definition, or while the rest of a line after ";" is still
  // waiting. "type(t) :: v" begins with the word TYPE but opens no definition, and "typ", "rfa",
  // "try" and "ubr" are letter groups without their word.
  const std::vector<std::string> pieces = {"real function f(x)",
                                           "function g(x) result(y)",
                                           "interface",
                                           "interface gen",
                                           "end interface",
                                           "type :: t",
                                           "type(t) :: v",
                                           "end type",
                                           "contains",
                                           "procedure :: p",
                                           "generic :: gg => g",
                                           "entry e",
                                           "subroutine s",
                                           "program p",
                                           "x = full(1)",
                                           "'fun",
                                           "ction'",
                                           "! function c",
                                           "module procedure g",
                                           "end function",
                                           "end",
                                           "rfa",
                                           "try",
                                           "ubr",
                                           "typ",
                                           "Integer Function Count_It(n)",
                                           "x = 1; y = 2"};
  expectRandomFilesAgree(pieces, 90, true);
}

// The extension picks the rules for each file, but both files add to one list. Free-form names are
// compared in capitals, so f of B.f90 is the F already stored, and only H is new.
TEST(FunctionPrePassTest, FreeAndFixedFormFilesShareTheList) {
  const PrePass p = prePass({{"A.FOR", {"      FUNCTION F(X)", "      FUNCTION G(X)"}},
                             {"B.f90", {"integer function f(x)", "real function h(x)"}}});
  EXPECT_EQ(p.texts, (std::vector<std::string>{"F", "G", "H"}));
  EXPECT_EQ(p.console, echo({"F", "G", "H"}));
}

// Each line holds two statements, and "end function" must not count as a declaration; if it did,
// the names or the place of the stop would change.
TEST(FunctionPrePassTest, FreeFormCapacityAsForFixedForm) {
  std::vector<std::string> lines, names;
  for (int i = 1; i <= 501; ++i) {
    names.push_back("F" + std::to_string(i));
    lines.push_back("function " + names.back() + "(x); end function");
  }
  const PrePass full = prePass({{"A.f90", lines}});
  EXPECT_TRUE(full.stopped);
  EXPECT_EQ(full.console, echo(names) + "\r\nMaximum number of FUNCTION names exceeded\r\n\r\n");
}

// 503 names are listed, three more than fit without the option. The two long names share their
// first 20 characters, NORM_OF_THE_RESIDUAL, so they stay apart only when whole names are
// compared.
TEST(FunctionPrePassTest, UnlimitedKeepsNamesWholeAndHasNoCapacity) {
  const std::string long1 = "NORM_OF_THE_RESIDUAL_VECTOR";  // differs from long2 after 20
  const std::string long2 = "NORM_OF_THE_RESIDUAL_MATRIX";
  std::vector<std::string> lines, names;
  for (int i = 1; i <= 501; ++i) {
    names.push_back("F" + std::to_string(i));
    lines.push_back("      FUNCTION " + names.back() + "(X)");
  }
  for (const std::string& name : {long1, long2}) {
    lines.push_back("      REAL FUNCTION " + name + "(X)");
    names.push_back(name);
  }
  const PrePass unlimited = prePass({{"A.FOR", lines}}, {"--unlimited"});
  EXPECT_FALSE(unlimited.stopped);
  EXPECT_EQ(unlimited.texts, names);
  EXPECT_EQ(unlimited.names.back(), long2);
  // The option lifts the cut, not the padding: a short name still fills its 20 characters.
  EXPECT_EQ(unlimited.names.front(), blankFilled("F1", 20));
  // Built here because echo cuts each name to 20 characters, which --unlimited does not do.
  std::string echoed = "\r\nListing all FUNCTION names.";
  for (const auto& n : names) echoed += "\r\n" + blankFilled(n, 20);
  EXPECT_EQ(unlimited.console, echoed);

  // Without it the two are one name, the first, cut to 20 characters.
  const PrePass cut = prePass({{"A.FOR", {lines.end() - 2, lines.end()}}});
  // The second name is cut to the same 20 characters and dropped as known, so the full text kept
  // is that of the first declaration.
  EXPECT_EQ(cut.texts, (std::vector<std::string>{long1}));
  EXPECT_EQ(cut.names, (std::vector<std::string>{long1.substr(0, 20)}));
}

}  // namespace
}  // namespace callmap
