/*
 * Checks what recognition stores and prints. Most tests scan small source files and compare the
 * name list, in order, with entries written as a kind number and a name: 1 is a PROGRAM, 2 a
 * SUBROUTINE, 3 a CALL, 4 a FUNCTION and 5 a function reference. Where a warning or a stop is
 * expected, the console text is compared too. The fixed-form tests at the end do without the
 * reader: they hand finished statements to the examining functions with and without the first-word
 * skip, and both ways must give the same result.
 */
#include "scanner/recognition.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/function_names.h"
#include "scanner/function_search.h"
#include "scanner/name_list.h"
#include "scanner/scan.h"
#include "scanner/statement_reader.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;

using testing::ScanResult;
using Files = testing::SourceFiles;

// All the files make one scan, so the routine declared last in one file still owns the leading
// statements of the next. With the default arguments -F is off and no function reference is
// stored.
ScanResult scan(const Files& files, const std::vector<std::string>& args = {"M"}) {
  return testing::scanFiles(files, args);
}

using Entries = std::vector<std::string>;

// After SUBROUTINE or PROGRAM, the blanks and the name together may take 20 characters: one blank
// and 19 letters fit, as do two blanks and 18. A FUNCTION keyword must begin by column 24. Six
// leading columns, the 16 characters of DOUBLE PRECISION and one blank put it exactly there; a
// second blank moves it to column 25 and the statement declares nothing.
TEST(DeclarationTest, Declarations) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Entries expected;
  } cases[] = {
      {"lower case", {"      subroutine solve(a, n)"}, {"2 SOLVE"}},
      {"no argument list", {"      SUBROUTINE INIT"}, {"2 INIT"}},
      {"extra blanks after the keyword", {"      SUBROUTINE   INIT(A)"}, {"2 INIT"}},
      {"19 characters after one blank",
       {"      SUBROUTINE ABCDEFGHIJKLMNOPQRS(X)"},
       {"2 ABCDEFGHIJKLMNOPQRS"}},
      {"18 characters after two blanks",
       {"      SUBROUTINE  ABCDEFGHIJKLMNOPQR"},
       {"2 ABCDEFGHIJKLMNOPQR"}},
      {"PROGRAM", {"      PROGRAM MAIN"}, {"1 MAIN"}},
      {"PROGRAM, 19 characters", {"      PROGRAM ABCDEFGHIJKLMNOPQRS"}, {"1 ABCDEFGHIJKLMNOPQRS"}},
      {"no blank after the keyword", {"      PROGRAM M", "      SUBROUTINEINIT(A)"}, {"1 M"}},
      {"RECURSIVE in front", {"      PROGRAM M", "      RECURSIVE SUBROUTINE F(X)"}, {"1 M"}},
      {"keyword split over a continuation line",
       {"      PROGRAM M", "      SUBROUTINE", "     1INIT(A)"},
       {"1 M"}},
      {"untyped FUNCTION", {"      FUNCTION F(X)"}, {"4 F"}},
      {"lower-case FUNCTION after other statements",
       {"      x = 1", "      real function f(x)", "      y = 2"},
       {"4 F"}},
      {"every type word",
       {"      REAL FUNCTION A(X)", "      INTEGER FUNCTION B(X)", "      CHARACTER FUNCTION C(X)",
        "      LOGICAL FUNCTION D(X)", "      COMPLEX FUNCTION E(X)",
        "      DOUBLE PRECISION FUNCTION F(X)", "      DOUBLE COMPLEX FUNCTION G(X)"},
       {"4 A", "4 B", "4 C", "4 D", "4 E", "4 F", "4 G"}},
      {"REAL*8 and CHARACTER*(*)",
       {"      REAL*8 FUNCTION DIST(A,B)", "      CHARACTER*(*) FUNCTION UP(S)"},
       {"4 DIST", "4 UP"}},
      {"FUNCTION keyword at column 25 is too late",
       {"      PROGRAM M", "      DOUBLE PRECISION  FUNCTION G(X)"},
       {"1 M"}},
      {"no ( in the statement", {"      PROGRAM M", "      LOGICAL FUNCTION OK"}, {"1 M"}},
      {"type word not in the table", {"      PROGRAM M", "      BYTE FUNCTION B(X)"}, {"1 M"}},
      {"blanks before the FUNCTION name", {"      REAL FUNCTION   F(X)"}, {"4 F"}},
      {"an array named FUNCTION declares nothing",
       {"      PROGRAM M", "      FUNCTION (5) = 3"},
       {"1 M"}},
      {"a 23-character FUNCTION name is stored cut, twice",
       {"      FUNCTION ABCDEFGHIJKLMNOPQRSTUVW(X)", "      FUNCTION ABCDEFGHIJKLMNOPQRSTUVW(X)"},
       {"4 ABCDEFGHIJKLMNOPQRST", "4 ABCDEFGHIJKLMNOPQRST"}},
      {"a SUBROUTINE and a FUNCTION of one name",
       {"      SUBROUTINE X", "      FUNCTION X(A)"},
       {"2 X", "4 X"}},
      {"a declaration is never searched for calls",
       {"      SUBROUTINE CALL X", "      FUNCTION F(CALL Y)"},
       {"2 CALL", "4 F"}},
  };
  for (const Case& c : cases) {
    const ScanResult s = scan({{"F.FOR", c.lines}});
    EXPECT_FALSE(s.stopped) << c.what << s.console;
    EXPECT_EQ(s.entries, c.expected) << c.what;
    // Only the file's name may be printed, so a case also fails on a warning, as one for the
    // FUNCTION declared twice with a 23-character name would be.
    EXPECT_EQ(s.console, "\r\nF.FOR       ") << c.what;
  }
}

// X in B.FOR is refused, so CALL Q is skipped. The skip outlasts the file: CALL S at the head of
// C.FOR is lost too, and only the stored declaration of Y ends it, which lets CALL R in.
TEST(DeclarationTest, DuplicateIsRefusedAndItsCallsSkippedUntilTheNextDeclaration) {
  const ScanResult s = scan({{"A.FOR", {"      SUBROUTINE X", "      CALL P"}},
                             {"B.FOR", {"      SUBROUTINE X(A)", "      CALL Q"}},
                             {"C.FOR", {"      CALL S", "      SUBROUTINE Y", "      CALL R"}}});
  EXPECT_EQ(s.entries, (Entries{"2 X", "3 P", "2 Y", "3 R"}));
  EXPECT_EQ(s.console,
            "\r\nA.FOR       \r\nB.FOR       \r\nWARNING: Double SUBROUTINE "
            "declaration.\r\nFirst declaration is used!\r\nSUBROUTINE: X\r\nC.FOR       ");
}

// No later declaration ends the skip here, so CALL X is not stored, although a MAIN was stored
// before the refused one.
TEST(DeclarationTest, DuplicatePrograms) {
  const ScanResult s =
      scan({{"A.FOR", {"      PROGRAM MAIN", "      PROGRAM MAIN", "      CALL X"}}});
  EXPECT_EQ(s.entries, (Entries{"1 MAIN"}));
  EXPECT_EQ(s.console,
            "\r\nA.FOR       \r\nWARNING: Double PROGRAM declaration.\r\nFirst declaration is "
            "used!\r\nPROGRAM: MAIN");
}

// The console after the report for a single file F.FOR whose scan stops.
std::string stopConsole(const std::vector<std::string>& lines,
                        std::vector<std::string> args = {"M"}) {
  const ScanResult s = scan({{"F.FOR", lines}}, std::move(args));
  // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns void.
  EXPECT_TRUE(s.stopped);
  return s.console;
}

TEST(DeclarationTest, NameErrorsStopWithTheStatementReport) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    int lineNumber;
  } cases[] = {
      {"20 characters after one blank",
       {"      SUBROUTINE ABCDEFGHIJKLMNOPQRST(X)"},
       "NAME TOO LONG",
       0},
      {"19 characters after two blanks",
       {"      SUBROUTINE  ABCDEFGHIJKLMNOPQRS"},
       "NAME TOO LONG",
       0},
      {"PROGRAM, 20 characters",
       {"      PROGRAM ABCDEFGHIJKLMNOPQRST", "      END"},
       "NAME TOO LONG",
       1},
      {"no name at all", {"      SUBROUTINE"}, "NAME TOO LONG", 0},
      {"FUNCTION without a name",
       {"      X = 1", "      CHARACTER*(*) FUNCTION", "     1   ", "C", "      END"},
       "NAME NOT FOUND",
       4},
  };
  for (const Case& c : cases) {
    // The statement as joined: text from column 7, capitals.
    std::string statement = c.lines[c.lineNumber == 4 ? 1 : 0];
    // Line number 4 marks the one case whose declaration stands on the second line. Its
    // continuation line holds only blanks, which leave a single blank at the end of the joined
    // statement.
    if (c.lineNumber == 4) statement += " ";
    // Ten blanks are right for a number of one digit, which is what all the cases have.
    std::string lineItem = "LINE# " + std::string(10, ' ') + std::to_string(c.lineNumber) + ": ";
    EXPECT_EQ(stopConsole(c.lines), "\r\nF.FOR       \r\n" + c.message +
                                        "\r\nFILE: F.FOR               \r\n" + lineItem +
                                        statement + "\r\n \r\n\r\n")
        << c.what;
  }
}

TEST(DeclarationTest, LongStatementReportWraps) {
  // The 21 blanks alone overrun the 20 characters for blanks and name, hence the stop. This part
  // is 61 characters long, one more than a report row holds, so the first row ends in ALPHA and
  // the second begins with the comma.
  const std::string first = "      SUBROUTINE" + std::string(21, ' ') + "LONGNAMEOFROUTINE(ALPHA,";
  // The blanks that lead the continuation line's text are dropped when the lines are joined.
  const std::string statement = first + "BETA, GAMMA, DELTA, EPSILON, ZETA)";
  EXPECT_EQ(
      stopConsole({first, "     1   BETA, GAMMA, DELTA, EPSILON, ZETA)", "      END"}),
      "\r\nF.FOR       \r\nNAME TOO LONG\r\nFILE: F.FOR               \r\nLINE#           2: " +
          statement.substr(0, 60) + "\r\n" + statement.substr(60) + "\r\n \r\n\r\n");
}

// Only the first CALL in a statement that is not between paired apostrophes counts, even inside a
// longer word: NRECALL hides the CALL RESET after it. Apostrophes are paired from the left, so
// 'IT''S A CALL X' reads as two constants and its CALL lies in the second, while an apostrophe
// without a partner hides nothing. A CALL split before its name joins to CALLX, which is no call.
TEST(CallTest, Calls) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // after PROGRAM M
    Entries expected;                // after 1 M
  } cases[] = {
      {"plain CALLs",
       {"      CALL INIT", "      CALL INIT(A, N)", "      CALL   SOLVE (A)"},
       {"3 INIT", "3 SOLVE"}},
      {"CALL anywhere in the statement", {"      IF (N .GT. 0) CALL REPORT(N)"}, {"3 REPORT"}},
      {"apostrophes after the CALL", {"      CALL MSG('DONE')"}, {"3 MSG"}},
      {"CALL inside apostrophes", {"      WRITE(6,100) 'CALL ME'"}, {}},
      {"doubled apostrophe splits the constant", {"      WRITE(6,100) 'IT''S A CALL X'"}, {}},
      {"a pair before the CALL", {"      WRITE(6,*) 'A', 'B' // X; CALL Y"}, {"3 Y"}},
      {"unpaired apostrophe", {"      X = 'A; CALL Y"}, {"3 Y"}},
      {"name must begin with a capital", {"      X = RECALL + 1", "      CALL 1X"}, {}},
      {"only the first CALL is examined", {"      IF (NRECALL .GT. 0) CALL RESET"}, {}},
      {"a long name is cut to 20",
       {"      CALL ABCDEFGHIJKLMNOPQRSTUVWXY(1)"},
       {"3 ABCDEFGHIJKLMNOPQRST"}},
      {"any other character belongs to the name", {"      CALL A$B.C,D)"}, {"3 A$B.C,D)"}},
      {"CALL split over a continuation line", {"      CALL", "     1X"}, {}},
      {"one entry per name and routine", {"      CALL PLOT", "      CALL PLOT(1)"}, {"3 PLOT"}},
      {"a routine's call of itself is not stored", {"      CALL M"}, {}},
      {"small and mixed letters, between statements",
       {"      x = 1", "      call init(a)", "      y = 2", "      cAlL Plot", "      z = 3"},
       {"3 INIT", "3 PLOT"}},
      {"CALL running past column 72",
       {"      X = 1                                                           CALL Y",
        "      Z = 2"},
       {}},
  };
  for (const Case& c : cases) {
    // A call before the first declaration would not be stored, so each case needs a routine to
    // hold its entries.
    std::vector<std::string> lines = {"      PROGRAM M"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    Entries expected = {"1 M"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    const ScanResult s = scan({{"F.FOR", lines}});
    EXPECT_FALSE(s.stopped) << c.what << s.console;
    EXPECT_EQ(s.entries, expected) << c.what;
  }
}

// PLOT is stored twice because a name is looked for only in the current routine's block. The call
// of A gets an entry of its own although A is declared in the list.
TEST(CallTest, EachRoutineGetsItsOwnEntries) {
  const ScanResult s =
      scan({{"F.FOR",
             {"      CALL EARLY", "      SUBROUTINE A", "      CALL PLOT", "      END",
              "      SUBROUTINE B", "      CALL PLOT", "      CALL A"}},
            {"G.FOR", {"      CALL LATE"}}});
  // Nothing is stored before the first declaration; a file's leading statements belong to the
  // routine declared last.
  EXPECT_EQ(s.entries, (Entries{"2 A", "3 PLOT", "2 B", "3 PLOT", "3 A", "3 LATE"}));
}

// The end of RECALL is taken for a CALL here as well. With "+ 1" after it, as in the cases above,
// the statement is passed over; with nothing but blanks after it the scan stops. The missing
// routine in the second part makes no difference, since the name is looked for before anything is
// stored.
TEST(CallTest, OnlyBlanksAfterCallStop) {
  EXPECT_EQ(stopConsole({"      PROGRAM M", "      X = RECALL", "     1"}),
            "\r\nF.FOR       \r\nNAME NOT FOUND\r\nFILE: F.FOR               \r\nLINE#           "
            "2:       X = RECALL \r\n \r\n\r\n");
  // Also before the first declaration.
  EXPECT_EQ(stopConsole({"      CALL", "     1"}),
            "\r\nF.FOR       \r\nNAME NOT FOUND\r\nFILE: F.FOR               \r\nLINE#           "
            "1:       CALL \r\n \r\n\r\n");
}

// These stand in Z.FOR, after the file that refers to them, so the names must be known before the
// scan reaches their declarations.
const std::vector<std::string> kFunctions = {"      FUNCTION F(X)", "      FUNCTION G(X)",
                                             "      FUNCTION SUM(X)"};

// Each name is judged by its first occurrence in the text from column 7. In FOO(1) + F(2) the
// first F is followed by O and not by a parenthesis, so F(2) is never looked at; CHECKSUM(A) hides
// SUM(B) because its SUM is the tail of a word. References are stored after the statement's CALL
// and in list order. After CALL F(1) the block already holds F, so the later F(2) adds no entry of
// kind 5.
TEST(FunctionReferenceTest, References) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // after PROGRAM M
    Entries expected;                // after 1 M
  } cases[] = {
      {"one entry however often", {"      Y = F(X) + F (Z)"}, {"5 F"}},
      {"blanks before (", {"      Y = G (X)"}, {"5 G"}},
      {"only the first occurrence counts", {"      Y = FOO(1) + F(2)"}, {}},
      {"tail of a longer word", {"      S = CHECKSUM(A) + SUM(B)"}, {}},
      {"not tested for apostrophes", {"      WRITE(6,100) 'F(X)'"}, {"5 F"}},
      {"CALL first, then list order", {"      CALL PLOT(G(X), F(Y))"}, {"3 PLOT", "5 F", "5 G"}},
      {"a CALL of a known FUNCTION", {"      CALL F(1)", "      Y = F(2)"}, {"3 F"}},
      {"no ( in the statement", {"      Y = F"}, {}},
      {"not in the label field", {"F(1)  Y = 2"}, {}},
      {"a quoted first occurrence", {"      WRITE(6,*) 'G', G(1)"}, {}},
      {"list order, not the statement's",
       {"      Y = SUM(1) + G(2) + F(3)"},
       {"5 F", "5 G", "5 SUM"}},
      {"more names before ( than the pass keeps",
       {"      Y = F(1)+F(2)+F(3)+F(4)+F(5)+F(6)+F(7)+F(8)+F(9)+SUM(1)+G(2)"},
       {"5 F", "5 G", "5 SUM"}},
      {"the same, a first occurrence elsewhere",
       {"      Y = FOO(1)+F(2)+F(3)+F(4)+F(5)+F(6)+F(7)+F(8)+F(9)+G(1)"},
       {"5 G"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"      PROGRAM M"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    Entries expected = {"1 M"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    // The declarations come last in every case, because Z.FOR is scanned after the references in
    // A.FOR.
    expected.insert(expected.end(), {"4 F", "4 G", "4 SUM"});
    const ScanResult s = scan({{"A.FOR", lines}, {"Z.FOR", kFunctions}}, {"M", "-F"});
    EXPECT_FALSE(s.stopped) << c.what << s.console;
    EXPECT_EQ(s.entries, expected) << c.what;
  }
}

// A reference is stored as every name is: cut to 20 characters, or whole with --unlimited, once
// per routine however often it stands there; a CALL of a longer name with the same first 20
// characters then finds it in the routine's block.
TEST(FunctionReferenceTest, LongNamesAreStoredAsTheDeclarationIs) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVW";  // 23 characters
  const std::string cut = name.substr(0, 20);
  // Cut to 20 characters, the called name equals the reference already in M's block, so no entry
  // of kind 3 appears. With --unlimited its 24th character sets it apart and it is stored. S has a
  // block of its own and gets the reference again.
  const std::vector<std::string> program = {
      "      PROGRAM M", "      Y = " + name + "(X) + " + name + " (Z)",
      "      CALL " + name + "X(Y)", "      SUBROUTINE S", "      Y = 2*" + name + "(1)"};
  const std::vector<std::string> functions = {"      FUNCTION " + name + "(X)"};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Entries expected;
  } cases[] = {
      {"cut to 20 characters", {"M", "-F"}, {"1 M", "5 " + cut, "2 S", "5 " + cut, "4 " + cut}},
      {"whole with --unlimited",
       {"M", "-F", "--unlimited"},
       {"1 M", "5 " + name, "3 " + name + "X", "2 S", "5 " + name, "4 " + name}},
  };
  for (const Case& c : cases) {
    const ScanResult s = scan({{"A.FOR", program}, {"Z.FOR", functions}}, c.args);
    EXPECT_FALSE(s.stopped) << c.what << s.console;
    EXPECT_EQ(s.entries, c.expected) << c.what;
  }
}

TEST(FunctionReferenceTest, NoReferencesWithoutTheOption) {
  const ScanResult s =
      scan({{"A.FOR", {"      PROGRAM M", "      Y = F(X)"}}, {"Z.FOR", kFunctions}});
  EXPECT_EQ(s.entries, (Entries{"1 M", "4 F", "4 G", "4 SUM"}));
}

// The second F is refused, and both G(1) and CALL P after it are dropped. Storing S ends the skip,
// so the same reference to G is kept there.
TEST(FunctionReferenceTest, NothingAfterARefusedDeclaration) {
  const ScanResult s =
      scan({{"A.FOR",
             {"      PROGRAM M", "      FUNCTION F(X)", "      FUNCTION F(X)", "      Y = G(1)",
              "      CALL P", "      SUBROUTINE S", "      Y = G(1)"}},
            {"Z.FOR", {"      FUNCTION G(X)"}}},
           {"M", "-F"});
  EXPECT_EQ(s.entries, (Entries{"1 M", "4 F", "2 S", "5 G", "4 G"}));
}

// --fixed-form recognition over statements in their normal form, handed one after the other to
// examineFixedFormStatement, which passes over most of them on their first word, or to
// examineWholeFixedFormStatement, which runs every test on each: what the run stores (the
// NameList as "kind NAME", then the entry points) and writes, with -F and the FUNCTIONs FN and F
// known.
struct Recognised {
  Entries entries;
  std::string console;
  bool stopped = false;
  // Compares the entries, the console text and the stop together, so two runs that store the same
  // but warn differently are unequal.
  bool operator==(const Recognised&) const = default;
};

Recognised recogniseFixedForm(const std::vector<std::string>& statements, bool everyTest) {
  testing::TempDir dir;
  testing::PhaseRun run(dir.path, {"M", "--fixed-form", "-F"});
  // The setup may already have written to the console; only what follows this point belongs to the
  // statements.
  const std::size_t reportSize = run.console().size();
  // F is also the beginning of FN, so in FN(1) its first occurrence is followed by N and only FN
  // is referred to.
  run.ctx.functions.functionTexts = {"FN", "F"};
  buildFunctionSearch(run.ctx.functions.search, run.ctx.functions.functionTexts);
  resetNameList(run.ctx.names, run.ctx.routines, nameRulesOf(run.ctx.options));
  // No reader runs here to set the form.
  run.ctx.reading.form = SourceForm::kFixed;
  Recognised r;
  r.stopped = run.stops([&] {
    for (const std::string& statement : statements) {
      run.ctx.reading.statement = statement;
      everyTest ? examineWholeFixedFormStatement(scanOf(run.ctx))
                : examineFixedFormStatement(scanOf(run.ctx));
    }
  });
  // Positions in the name list count from 1. The list is read after a stop as well, so what was
  // stored before it is compared too.
  for (int p = 1; p <= run.ctx.names.nameCount; ++p) {
    r.entries.push_back(std::to_string(run.ctx.names.kinds[p]) + " " +
                        std::string(nameAt(run.ctx.names, p)));
  }
  // Entry points are kept with the routines and not in the name list; the number is that of the
  // routine holding them.
  for (const EntryPoint& e : run.ctx.routines.entryPoints) {
    r.entries.push_back("ENTRY " + e.name + " of " + std::to_string(e.routine));
  }
  r.console = run.console().substr(reportSize);
  return r;
}

// One statement per form that the tests of --fixed-form take, each word they look for at the
// start of a text among them: each is taken with the first-word skip as with every test. A word
// left out of the skip's list passes its statement over, and its case fails.
TEST(FixedFormRecognitionTest, EveryFormIsTakenWithTheSkip) {
  // In the nested case the depth goes 1, 2, 1, 0, so CALL Y still falls inside the outer block and
  // only CALL X is stored. The last case passes the four-letter check without holding a whole
  // word: INTEGER shares INTE with INTERFACE, ENTRYX begins with ENTR and PUREST with PURE. Such
  // statements get every test and must come out as ordinary ones, the reference to FN included.
  struct Case {
    const char* what;
    std::vector<std::string> texts;  // from column 7, after SUBROUTINE S
    Entries expected;                // after 2 S
  } cases[] = {
      {"CALL", {"CALL X(1)"}, {"3 X"}},
      {"a FUNCTION reference", {"Y = FN(1)"}, {"5 FN"}},
      {"SUBROUTINE", {"SUBROUTINE T"}, {"2 T"}},
      {"PROGRAM", {"PROGRAM P"}, {"1 P"}},
      {"FUNCTION", {"FUNCTION G(X)"}, {"4 G"}},
      {"a typed FUNCTION", {"DOUBLE PRECISION FUNCTION G(X)"}, {"4 G"}},
      {"ENTRY", {"ENTRY E(X)"}, {"ENTRY E of 1"}},
      {"RECURSIVE", {"RECURSIVE SUBROUTINE T"}, {"2 T"}},
      {"PURE", {"PURE SUBROUTINE T"}, {"2 T"}},
      {"IMPURE", {"IMPURE SUBROUTINE T"}, {"2 T"}},
      {"ELEMENTAL", {"ELEMENTAL FUNCTION G(X)"}, {"4 G"}},
      {"NON_RECURSIVE", {"NON_RECURSIVE FUNCTION G(X)"}, {"4 G"}},
      {"MODULE", {"MODULE SUBROUTINE T"}, {"2 T"}},
      {"prefixes before a type word", {"PURE ELEMENTAL REAL FUNCTION G(X)"}, {"4 G"}},
      {"INTERFACE", {"INTERFACE", "SUBROUTINE T", "END INTERFACE", "CALL X"}, {"3 X"}},
      {"a generic INTERFACE", {"INTERFACE GEN", "SUBROUTINE T", "ENDINTERFACE", "CALL X"}, {"3 X"}},
      {"ABSTRACT INTERFACE",
       {"ABSTRACT INTERFACE", "SUBROUTINE T", "END INTERFACE", "CALL X"},
       {"3 X"}},
      {"nested interface blocks",
       {"INTERFACE", "INTERFACE", "END INTERFACE", "CALL Y", "END INTERFACE", "CALL X"},
       {"3 X"}},
      {"words that only begin like them", {"INTEGER I", "ENTRYX = 1", "PUREST = FN(2)"}, {"5 FN"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> statements = {"      SUBROUTINE S"};
    for (const std::string& text : c.texts) statements.push_back("      " + text);
    Entries expected = {"2 S"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    const Recognised skipping = recogniseFixedForm(statements, false);
    // Checked against the written list first: comparing the two ways alone would pass if both
    // missed the same form.
    EXPECT_EQ(skipping.entries, expected) << c.what << skipping.console;
    EXPECT_EQ(skipping, recogniseFixedForm(statements, true)) << c.what;
  }
}

// Random statements made of the words the tests look for, of names, blanks, parentheses and
// quotes, in random runs: the skip never changes what is stored or written, stops included.
TEST(FixedFormRecognitionTest, SkipChangesNothingOnRandomStatements) {
  // INTE and ENTR are bare four-letter beginnings, which get a statement past the first check with
  // no whole word behind them unless the next word happens to complete one.
  const std::vector<std::string> words = {"RECURSIVE",
                                          "PURE",
                                          "IMPURE",
                                          "ELEMENTAL",
                                          "NON_RECURSIVE",
                                          "MODULE",
                                          "ABSTRACT",
                                          "INTERFACE",
                                          "ENTRY",
                                          "END",
                                          "ENDINTERFACE",
                                          "SUBROUTINE",
                                          "PROGRAM",
                                          "FUNCTION",
                                          "REAL",
                                          "INTEGER",
                                          "DOUBLE PRECISION",
                                          "CHARACTER*8",
                                          "CALL",
                                          "FN",
                                          "F",
                                          "X",
                                          "INTE",
                                          "ENTR",
                                          "PROCEDURE",
                                          "BLOCK DATA",
                                          "(",
                                          ")",
                                          "=",
                                          "'",
                                          "\"",
                                          ",",
                                          "1"};
  // Each is six characters wide, so the words begin at column 7. FN(1) in the label field must not
  // count as a reference; the blank field is listed three times to be picked more often.
  const std::vector<std::string> labels = {"      ", "      ", "      ", "10    ",
                                           "X     ", "     1", "FN(1) "};
  // The fixed seed makes a failure repeat with the same standard library.
  std::mt19937 random(26);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  // The 12 statements of a run share one state, so an open interface block or a refused
  // declaration affects those after it. Each run starts afresh, and both ways are given the same
  // statements.
  for (int run = 0; run < 300; ++run) {
    std::vector<std::string> statements;
    for (int n = 0; n < 12; ++n) {
      std::string statement = pick(labels);
      const int count = std::uniform_int_distribution<int>(1, 6)(random);
      for (int w = 0; w < count; ++w) {
        // With no blank between them two words run together, as ENTRY and X into ENTRYX, which
        // tests where a word ends.
        if (w > 0) statement.append(std::uniform_int_distribution<std::size_t>(0, 2)(random), ' ');
        statement += pick(words);
      }
      statements.push_back(statement);
    }
    const Recognised skipping = recogniseFixedForm(statements, false);
    ASSERT_EQ(skipping, recogniseFixedForm(statements, true)) << statements[0];
  }
}

}  // namespace
}  // namespace callmap
