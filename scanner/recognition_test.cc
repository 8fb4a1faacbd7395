#include "scanner/recognition.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/function_names.h"
#include "scanner/name_list.h"
#include "scanner/statement_reader.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;

using testing::ScanResult;
using Files = testing::SourceFiles;

ScanResult scan(const Files& files, const std::vector<std::string>& args = {"M"}) {
  return testing::scanFiles(files, args);
}

using Entries = std::vector<std::string>;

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
    EXPECT_EQ(s.console, "\r\nF.FOR       ") << c.what;
  }
}

TEST(DeclarationTest, DuplicateIsRefusedAndItsCallsSkippedUntilTheNextDeclaration) {
  const ScanResult s = scan({{"A.FOR", {"      SUBROUTINE X", "      CALL P"}},
                             {"B.FOR", {"      SUBROUTINE X(A)", "      CALL Q"}},
                             {"C.FOR", {"      CALL S", "      SUBROUTINE Y", "      CALL R"}}});
  EXPECT_EQ(s.entries, (Entries{"2 X", "3 P", "2 Y", "3 R"}));
  EXPECT_EQ(s.console,
            "\r\nA.FOR       \r\nB.FOR       \r\nWARNING: Double SUBROUTINE "
            "declaration.\r\nFirst declaration is used!\r\nSUBROUTINE: X\r\nC.FOR       ");
}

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
    if (c.lineNumber == 4) statement += " ";
    std::string lineItem = "LINE# " + std::string(10, ' ') + std::to_string(c.lineNumber) + ": ";
    EXPECT_EQ(stopConsole(c.lines), "\r\nF.FOR       \r\n" + c.message +
                                        "\r\nFILE: F.FOR               \r\n" + lineItem +
                                        statement + "\r\n \r\n\r\n")
        << c.what;
  }
}

TEST(DeclarationTest, LongStatementReportWraps) {
  const std::string first = "      SUBROUTINE" + std::string(21, ' ') + "LONGNAMEOFROUTINE(ALPHA,";
  const std::string statement = first + "BETA, GAMMA, DELTA, EPSILON, ZETA)";
  EXPECT_EQ(
      stopConsole({first, "     1   BETA, GAMMA, DELTA, EPSILON, ZETA)", "      END"}),
      "\r\nF.FOR       \r\nNAME TOO LONG\r\nFILE: F.FOR               \r\nLINE#           2: " +
          statement.substr(0, 60) + "\r\n" + statement.substr(60) + "\r\n \r\n\r\n");
}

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
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"      PROGRAM M"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    Entries expected = {"1 M"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    const ScanResult s = scan({{"F.FOR", lines}});
    EXPECT_FALSE(s.stopped) << c.what << s.console;
    EXPECT_EQ(s.entries, expected) << c.what;
  }
}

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

TEST(CallTest, OnlyBlanksAfterCallStop) {
  EXPECT_EQ(stopConsole({"      PROGRAM M", "      X = RECALL", "     1"}),
            "\r\nF.FOR       \r\nNAME NOT FOUND\r\nFILE: F.FOR               \r\nLINE#           "
            "2:       X = RECALL \r\n \r\n\r\n");
  // Also before the first declaration.
  EXPECT_EQ(stopConsole({"      CALL", "     1"}),
            "\r\nF.FOR       \r\nNAME NOT FOUND\r\nFILE: F.FOR               \r\nLINE#           "
            "1:       CALL \r\n \r\n\r\n");
}

const std::vector<std::string> kFunctions = {"      FUNCTION F(X)", "      FUNCTION G(X)",
                                             "      FUNCTION SUM(X)"};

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

TEST(FunctionReferenceTest, NothingAfterARefusedDeclaration) {
  const ScanResult s =
      scan({{"A.FOR",
             {"      PROGRAM M", "      FUNCTION F(X)", "      FUNCTION F(X)", "      Y = G(1)",
              "      CALL P", "      SUBROUTINE S", "      Y = G(1)"}},
            {"Z.FOR", {"      FUNCTION G(X)"}}},
           {"M", "-F"});
  EXPECT_EQ(s.entries, (Entries{"1 M", "4 F", "2 S", "5 G", "4 G"}));
}

}  // namespace
}  // namespace callmap
