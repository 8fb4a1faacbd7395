// Whole runs by the fixed-form rules (--fixed-form), and free form where a rule holds there too:
// interface blocks, # lines, the sequence field, the tab format, ENTRY, a CALL split over lines
// and a routine's calls of itself. Each case's chart (and console, DOT file) is compared whole.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::dotFile;
using testing::fileLines;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using Lines = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, Lines>>;

const std::string kCall = "    ";  // the marker after a called name

// The chart of MAIN: the header, then the tree lines as given.
std::string mainChart(const Lines& tree) {
  Lines lines = {"Maximum sublevels:  50", " ", " MAIN" + std::string(16, ' '), " | "};
  lines.insert(lines.end(), tree.begin(), tree.end());
  return fileLines(lines);
}

// The console of a complete run of main with -EF over the files echoed; with -F the FUNCTION
// names found (each in its 20-column field); `scanned` are the lines after the echoes.
std::string mainConsole(const Lines& echoes, const Lines* functions, const Lines& scanned = {},
                        bool dot = false) {
  Lines lines = {"",
                 "Extensions used:       *.for|" + std::string(18, ' '),
                 "Maximum sublevels:  50",
                 "Searching for MAIN.FOR" + std::string(12, ' '),
                 "Found.",
                 ""};
  if (functions != nullptr) {
    lines.push_back("Listing all FUNCTION names.");
    lines.insert(lines.end(), functions->begin(), functions->end());
    lines.insert(lines.end(), {"", "Listing all SUBROUTINE & FUNCTION calls."});
  } else {
    lines.insert(lines.end(), {"", "Listing all SUBROUTINE calls."});
  }
  lines.insert(lines.end(), echoes.begin(), echoes.end());
  lines.insert(lines.end(), scanned.begin(), scanned.end());
  lines.insert(lines.end(), {"Capitalizing all names...", "", "Deriving TREE structure", "",
                             "CALLMAP complete", "Output in files: MAIN.TRE            "});
  if (dot) lines.push_back(testing::laterOutputLine("MAIN.DOT"));
  return consoleLines(lines);
}

struct Case {
  const char* what;
  Files files;
  Lines args;
  Lines tree;  // the chart's tree lines
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& [name, lines] : c.files) dir.write(name, sourceText(lines));
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 0) << c.what << "\n" << result.console;
    EXPECT_EQ(dir.read("MAIN.TRE"), mainChart(c.tree)) << c.what;
  }
}

const Lines kFixed = {"main", "-EF", "--fixed-form"};
const Lines kFixedF = {"main", "-EF", "--fixed-form", "-F"};

TEST(FixedFormRulesTest, InterfaceBlocksDeclareAndRecordNothing) {
  runCases({
      {"a function body: its declaration would take the routine's later calls",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      INTERFACE", "         LOGICAL FUNCTION SELECT( WR, WI )",
          "            REAL WR, WI", "         END FUNCTION", "      END INTERFACE",
          "      CALL SGEBAL( 'P', N )", "      END"}}},
       kFixed,
       {" \\-SGEBAL" + kCall}},
      {"a subroutine body, a CALL inside it left out",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      INTERFACE", "        SUBROUTINE CB( X )",
          "        CALL INSIDE( X )", "        END SUBROUTINE", "      END INTERFACE",
          "      CALL OUTER", "      END"}}},
       kFixed,
       {" \\-OUTER" + kCall}},
      {"nested: the inner END INTERFACE leaves the outer block open",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      INTERFACE", "        SUBROUTINE APPLY( G )",
          "          INTERFACE", "            SUBROUTINE G( X )", "            END SUBROUTINE",
          "          END INTERFACE", "        END SUBROUTINE", "        SUBROUTINE OTHER( Y )",
          "        END SUBROUTINE", "      END INTERFACE", "      CALL AFTER", "      END"}}},
       kFixed,
       {" \\-AFTER" + kCall}},
      {"abstract, closed by ENDINTERFACE",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      ABSTRACT INTERFACE", "        REAL FUNCTION F( X )",
          "        END FUNCTION", "      ENDINTERFACE", "      CALL AFTER", "      END"}}},
       kFixed,
       {" \\-AFTER" + kCall}},
      {"inside a routine, called before and after it",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      CALL SOLVE", "      END", "      SUBROUTINE SOLVE",
          "      CALL BEFORE", "      INTERFACE", "        SUBROUTINE CB( X )",
          "        END SUBROUTINE", "      END INTERFACE", "      CALL AFTER", "      END"}}},
       kFixed,
       {" \\-SOLVE" + kCall, "   |-BEFORE" + kCall, "   \\-AFTER" + kCall}},
  });
}

TEST(FixedFormRulesTest, DummyFunctionOfAnInterfaceBodyIsNoFunctionName) {
  // SELECT is declared only in the interface body: the pre-pass takes no name from it, so its
  // references are no function references; RATIO, a real FUNCTION, is one.
  TempDir dir;
  dir.write("MAIN.FOR",
            sourceText({"      PROGRAM MAIN", "      CALL SORTER( SELECT )", "      END",
                        "      SUBROUTINE SORTER( SELECT )", "      INTERFACE",
                        "         LOGICAL FUNCTION SELECT( WR, WI )", "         END FUNCTION",
                        "      END INTERFACE", "      IF( SELECT( A, B ) ) CALL SWAP( A, B )",
                        "      X = RATIO( A )", "      END", "      REAL FUNCTION RATIO( A )",
                        "      END"}));
  const auto result = runIn(dir.path, kFixedF);
  EXPECT_EQ(result.status, 0);
  const Lines functions = {"RATIO               "};
  EXPECT_EQ(result.console, mainConsole({"MAIN.FOR    "}, &functions));
  EXPECT_EQ(dir.read("MAIN.TRE"),
            mainChart({" \\-SORTER" + kCall, "   |-SWAP" + kCall, "   \\-RATIO (F)"}));
}

TEST(FixedFormRulesTest, PreprocessorLinesAreComments) {
  runCases({
      {"between statements, every branch read; column 6 of #if would join it to PROGRAM MAIN",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "#if defined(_OPENMP)", "      CALL OMPSET( 1 )", "#else",
          "      CALL SERIAL", "#endif", "#include \"sizes.h\"", "      CALL DONE", "      END"}}},
       kFixed,
       {" |-OMPSET" + kCall, " |-SERIAL" + kCall, " \\-DONE" + kCall}},
      {"inside a statement's continuation lines: #if would end the CALL",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      CALL", "#if WIDE", "     $     SHSEQR( 'S', N,", "#else",
          "     $             M )", "#endif", "      END"}}},
       kFixed,
       {" \\-SHSEQR" + kCall}},
  });
}

TEST(FixedFormRulesTest, SequenceField) {
  // Columns 73 to 80 hold "(SEQ010)". RATIO's head ends in column 72, its argument list on the
  // next line: the pre-pass reads the statement as the scanning pass does, so it neither takes
  // the "(" of the sequence field (and stops with FUNCTION NAME NOT FOUND) nor misses the head.
  // TWICE in MAIN ends in column 72 too, with its "(" in column 73: no reference.
  const std::string head = std::string(53, ' ') + "REAL FUNCTION RATIO" + "(SEQ010)";
  const std::string reference = "      X = " + std::string(57, ' ') + "TWICE" + "( A )";
  ASSERT_EQ(head.find("RATIO") + 5, 72u);
  ASSERT_EQ(reference.find("TWICE") + 5, 72u);
  TempDir dir;
  dir.write("MAIN.FOR", sourceText({"      PROGRAM MAIN", reference, "      CALL HALF( A )",
                                    "      Y = RATIO( B )", "      END", head, "     $( A )",
                                    "      RATIO = TWICE( A )", "      END",
                                    "      REAL FUNCTION TWICE( A )", "      END"}));
  const auto result = runIn(dir.path, kFixedF);
  EXPECT_EQ(result.status, 0) << result.console;
  const Lines functions = {"RATIO               ", "TWICE               "};
  EXPECT_EQ(result.console, mainConsole({"MAIN.FOR    "}, &functions));
  EXPECT_EQ(dir.read("MAIN.TRE"),
            mainChart({" |-HALF" + kCall, " \\-RATIO (F)", "   \\-TWICE (F)"}));
}

TEST(FixedFormRulesTest, TabFormat) {
  runCases({
      {"a tab moves the text to column 7; a digit after it continues the statement",
       {{"MAIN.FOR",
         {"\tPROGRAM MAIN", "10\tCALL FIRST", "\tCALL SECOND( A,", "\t1 B )", "\tCALL",
          "\t2\tTHIRD", "\t! a comment", "C\tanother", " \t CALL\tFOURTH", "\tEND"}}},
       kFixed,
       {" |-FIRST" + kCall, " |-SECOND" + kCall, " |-THIRD" + kCall, " \\-FOURTH" + kCall}},
  });
}

TEST(FixedFormRulesTest, SplitCall) {
  runCases({
      {"the keyword at the end of a line, the name on the next",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      CALL", "     $     SHSEQR( 'S', N )",
          "      IF( N.GT.0 ) CALL", "C     a comment between them", "     $   DLACPY( N )",
          "      CALLED = 1", "      END"}}},
       kFixed,
       {" |-SHSEQR" + kCall, " \\-DLACPY" + kCall}},
  });
}

// OUT1 holds the ENTRY OUT2: both are ways into one body, whose calls are all of OUT1's.
const Files kEntryFiles = {
    {"MAIN.FOR",
     {"      PROGRAM MAIN", "      CALL OUT2( A )", "      CALL OUT1( A )", "      END",
      "      SUBROUTINE OUT1( A )", "      CALL FOO( A )", "      RETURN", "      ENTRY OUT2( A )",
      "      CALL BAR( A )", "      END"}}};

TEST(FixedFormRulesTest, Entries) {
  runCases({
      {"an entry of a subroutine, called",
       kEntryFiles,
       kFixed,
       {" |-OUT2" + kCall, " | |-FOO" + kCall, " | \\-BAR" + kCall, " \\-OUT1" + kCall,
        "   |-FOO" + kCall, "   \\-BAR" + kCall}},
      {"--prune: the entry and its routine share one expansion",
       kEntryFiles,
       {"main", "-EF", "--fixed-form", "--prune"},
       {" |-OUT2" + kCall, " | |-FOO" + kCall, " | \\-BAR" + kCall,
        " \\-OUT1" + kCall + " [see 5]"}},
      {"--exclude leaves the entry its routine's other calls",
       kEntryFiles,
       {"main", "-EF", "--fixed-form", "--prune", "--exclude=FOO"},
       {" |-OUT2" + kCall, " | \\-BAR" + kCall, " \\-OUT1" + kCall + " [see 5]"}},
      {"by the historical rules the ENTRY statement is ignored",
       kEntryFiles,
       {"main", "-EF"},
       {" |-OUT2" + kCall, " \\-OUT1" + kCall, "   |-FOO" + kCall, "   \\-BAR" + kCall}},
      {"an entry of a function, referenced with -F",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      X = AREA( R ) + VOLUME( R )", "      END",
          "      REAL FUNCTION AREA( R )", "      AREA = SQUARE( R )", "      RETURN",
          "      ENTRY VOLUME( R )", "      VOLUME = CUBE( R )", "      END",
          "      REAL FUNCTION SQUARE( R )", "      END", "      REAL FUNCTION CUBE( R )",
          "      END"}}},
       kFixedF,
       {" |-AREA (F)", " | |-SQUARE (F)", " | \\-CUBE (F)", " \\-VOLUME (F)", "   |-SQUARE (F)",
        "   \\-CUBE (F)"}},
      {"free form, with --prune",
       {{"main.f90",
         {"program main", "  call out2(a)", "  call out1(a)", "end program main",
          "subroutine out1(a)", "  call foo(a)", "  return", "entry out2(a)", "  call bar(a)",
          "end subroutine out1"}}},
       {"main", "--ext=f90", "--prune"},
       {" |-OUT2" + kCall, " | |-FOO" + kCall, " | \\-BAR" + kCall,
        " \\-OUT1" + kCall + " [see 5]"}},
  });
}

TEST(FixedFormRulesTest, EntryPointsInTheDotFileAndTheFunctionNames) {
  TempDir dir;
  Files files = kEntryFiles;
  files[0].second.insert(files[0].second.end(), {"      REAL FUNCTION AREA( R )", "      RETURN",
                                                 "      ENTRY VOLUME( R )", "      END"});
  for (const auto& [name, lines] : files) dir.write(name, sourceText(lines));
  const auto result = runIn(dir.path, {"main", "-EF", "--fixed-form", "--prune", "--dot", "-F"});
  EXPECT_EQ(result.status, 0);
  // VOLUME is a FUNCTION name for the pre-pass, as the ENTRY of a FUNCTION.
  const Lines functions = {"AREA                ", "VOLUME              "};
  EXPECT_EQ(result.console, mainConsole({"MAIN.FOR    "}, &functions, {}, true));
  // The calls below the entry's line come from the entry's name; both names are declared.
  EXPECT_EQ(
      dir.read("MAIN.DOT"),
      dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"OUT2\";", "\"FOO\" [style=dashed];",
                       "\"BAR\" [style=dashed];", "\"OUT1\";", "\"MAIN\" -> \"OUT2\";",
                       "\"OUT2\" -> \"FOO\";", "\"OUT2\" -> \"BAR\";", "\"MAIN\" -> \"OUT1\";"}));
}

TEST(FixedFormRulesTest, EntryNamesFollowTheChartCase) {
  // With -L the entry's name is compared in small letters too, so that it still expands.
  TempDir dir;
  for (const auto& [name, lines] : kEntryFiles) dir.write(name, sourceText(lines));
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "--fixed-form", "-L"}).status, 0);
  EXPECT_EQ(dir.read("main.TRE"),
            fileLines({"Maximum sublevels:  50", " ", " main" + std::string(16, ' '), " | ",
                       " |-out2" + kCall, " | |-foo" + kCall, " | \\-bar" + kCall,
                       " \\-out1" + kCall, "   |-foo" + kCall, "   \\-bar" + kCall}));
}

TEST(FixedFormRulesTest, EntryNameDeclaredTwice) {
  // A SUBROUTINE of an entry's name, later, is refused as a double declaration (the entry,
  // first, is used) and its calls are lost; an ENTRY of a name declared already is refused, and
  // the routine holding it goes on.
  TempDir dir;
  dir.write(
      "MAIN.FOR",
      sourceText({"      PROGRAM MAIN", "      CALL OUT2", "      CALL OTHER", "      END",
                  "      SUBROUTINE OUT1", "      CALL FOO", "      ENTRY OUT2", "      CALL BAR",
                  "      END", "      SUBROUTINE OUT2", "      CALL LOST", "      END",
                  "      SUBROUTINE OTHER", "      ENTRY OUT1", "      CALL KEPT", "      END"}));
  const auto result = runIn(dir.path, kFixed);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            mainConsole({"MAIN.FOR    "}, nullptr,
                        {"WARNING: Double SUBROUTINE declaration.", "First declaration is used!",
                         "SUBROUTINE: OUT2", "WARNING: Double SUBROUTINE declaration.",
                         "First declaration is used!", "SUBROUTINE: OUT1"}));
  EXPECT_EQ(dir.read("MAIN.TRE"),
            mainChart({" |-OUT2" + kCall, " | |-FOO" + kCall, " | \\-BAR" + kCall,
                       " \\-OTHER" + kCall, "   \\-KEPT" + kCall}));
}

// DGETRF2 calls itself; FACT, a RECURSIVE FUNCTION with a RESULT clause, refers to itself;
// LABEL's own name is its result variable.
const Files kRecursion = {
    {"MAIN.FOR",
     {"      PROGRAM MAIN", "      CALL DGETRF2( A )", "      I = FACT( 3 ) + LEN( LABEL( 1 ) )",
      "      END", "      SUBROUTINE DGETRF2( A )", "      CALL DGETRF2( A )",
      "      CALL DTRSM( A )", "      CALL DGETRF2( A )", "      END",
      "      RECURSIVE INTEGER FUNCTION FACT( N ) RESULT( F )", "      F = N * FACT( N - 1 )",
      "      END", "      CHARACTER*8 FUNCTION LABEL( I )", "      LABEL( 1:2 ) = 'AB'",
      "      END"}}};

TEST(FixedFormRulesTest, RecursionShownWithPrune) {
  runCases({
      {"--prune: the call of itself is a leaf referring to the routine's line",
       kRecursion,
       {"main", "-EF", "--fixed-form", "--prune", "-F"},
       {" |-DGETRF2" + kCall, " | |-DGETRF2" + kCall + " [see 5]", " | \\-DTRSM" + kCall,
        " |-FACT (F)", " | \\-FACT (F) [see 8]", " \\-LABEL (F)"}},
      {"without --prune nothing changes",
       kRecursion,
       {"main", "-EF", "--fixed-form", "-F"},
       {" |-DGETRF2" + kCall, " | \\-DTRSM" + kCall, " |-FACT (F)", " \\-LABEL (F)"}},
      {"by the historical rules nothing changes (nor is FUNCTION after column 24 a head)",
       kRecursion,
       {"main", "-EF", "--prune", "-F"},
       {" |-DGETRF2" + kCall, " | \\-DTRSM" + kCall, " \\-LABEL (F)"}},
      {"a head named A::B calls B once, however often its calls name B",
       {{"MAIN.FOR",
         {"      PROGRAM MAIN", "      CALL A::B", "      END", "      SUBROUTINE A::B",
          "      CALL B", "      CALL B", "      END"}}},
       {"main", "-EF", "--fixed-form", "--prune"},
       {" \\-A::B" + kCall, "   \\-B" + kCall}},
      {"free form",
       {{"main.f90",
         {"program main", "  call dgetrf2(a)", "end program", "recursive subroutine dgetrf2(a)",
          "  if (n > 1) call dgetrf2(a)", "end subroutine"}}},
       {"main", "--ext=f90", "--prune"},
       {" \\-DGETRF2" + kCall, "   \\-DGETRF2" + kCall + " [see 5]"}},
      {"free form, a function's reference of itself with a RESULT clause",
       {{"main.f90",
         {"program main", "  x = fact(3) + label(1)", "end program",
          "recursive integer function fact(n) result(f)", "  f = n * fact(n - 1)", "end function",
          "character(8) function label(i)", "  label(1:2) = 'AB'", "end function"}}},
       {"main", "--ext=f90", "--prune", "-F"},
       {" |-FACT (F)", " | \\-FACT (F) [see 5]", " \\-LABEL (F)"}},
  });
}

TEST(FixedFormRulesTest, RecursionInTheDotFile) {
  TempDir dir;
  for (const auto& [name, lines] : kRecursion) dir.write(name, sourceText(lines));
  const auto result = runIn(dir.path, {"main", "-EF", "--fixed-form", "--prune", "--dot"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("MAIN.DOT"),
            dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"DGETRF2\";", "\"DTRSM\" [style=dashed];",
                             "\"MAIN\" -> \"DGETRF2\";", "\"DGETRF2\" -> \"DGETRF2\";",
                             "\"DGETRF2\" -> \"DTRSM\";"}));
}

}  // namespace
}  // namespace callmap
