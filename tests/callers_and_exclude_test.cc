// Whole runs of the callers chart (--callers) and of charts with names left out (--exclude):
// every chart option applies to both, and the DOT file shows what the chart shows.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::dotFile;
using testing::fileLines;
using testing::Program;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using testing::writeProgram;
using Lines = std::vector<std::string>;

// A chart file: its header with `sublevels` and the root, then the tree lines.
std::string chart(const std::string& sublevels, const std::string& root, const Lines& tree) {
  Lines lines = {"Maximum sublevels: " + sublevels, " ",
                 " " + root + std::string(20 - root.size(), ' '), " | "};
  lines.insert(lines.end(), tree.begin(), tree.end());
  return fileLines(lines);
}

// The worked example with the FUNCTION SCALE, referenced by STEP.
void writeExample(const TempDir& dir) {
  testing::writeWorkedExample(dir, true);
}

// MAIN calls A and B; A calls C; B calls A; C calls A and B: cycles of two and of three.
const Program kCycles = {{"PROGRAM MAIN", {"A", "B"}},
                         {"SUBROUTINE A", {"C"}},
                         {"SUBROUTINE B", {"A"}},
                         {"SUBROUTINE C", {"A", "B"}}};

// The console of a callers run on the worked example up to the walk's heading: no file is named
// after the root, and the run goes on.
Lines consoleUntilTree(const std::string& root) {
  // Both names are filled to the same 20 columns: the first by its own length, the second by 16 -
  // root.size(), as ".for" takes the other four. For LOG that is 13 blanks after LOG.FOR and 13
  // after LOG.for. A root can have 16 characters at most, else the unsigned difference wraps.
  const std::string file = root + ".FOR";
  return {"",
          "Extensions used:       *.for|                  ",
          "Maximum sublevels:  50",
          "Searching for " + file + std::string(20 - file.size(), ' '),
          "Searching for " + root + ".for" + std::string(16 - root.size(), ' '),
          "Not found; the program is looked for in every file.",
          "",
          "",
          "Listing all SUBROUTINE calls.",
          "MAIN.FOR    ",
          "UTIL.FOR    ",
          "Capitalizing all names...",
          "",
          "Deriving TREE structure"};
}

// LOG is a routine of the example, but the source files are MAIN.FOR and UTIL.FOR, so the search
// for the root's file fails and the chart is still made. The two cases part after the walk's
// heading: status 0 for a root that is charted, 1 for a name unknown to the files.
TEST(CallersTest, ConsoleGoesOnWhenNoFileIsNamedAfterTheRoot) {
  struct Case {
    std::string root;
    int status;
    Lines tail;
  } cases[] = {
      {"LOG", 0, {"", "CALLMAP complete", "Output in files: LOG.TRE             "}},
      // A name that no file holds stops the walk as a missing main program does.
      {"NOTHERE",
       1,
       {"Program not in list (did you use capitals/lower case?)",
        "The files declare 1 main program:", "  MAIN in MAIN.FOR, line 2",
        "2 files read from 1 folder.", ""}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeExample(dir);
    const auto result = runIn(dir.path, {c.root, "-EF", "--callers"});
    EXPECT_EQ(result.status, c.status) << c.root;
    Lines console = consoleUntilTree(c.root);
    // The shared lines end with the walk's heading, so the tail holds what the walk and the end of
    // the run print.
    console.insert(console.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(result.console, consoleLines(console)) << c.root;
  }
}

// The programs listed at a missing root are named as the files declare them, whatever the callers
// chart or the names left out make of the calls: here the program is not the first name read,
// and with --exclude a program follows the last call left out.
TEST(CallersTest, MissingRootListsTheProgramsByTheirNames) {
  // The consoles differ from the file search on, since the second case does find NOTHERE.FOR. That
  // file declares X, so a file named after the root is not enough: the walk looks for the name
  // NOTHERE itself and stops with status 1.
  struct Case {
    std::string option;
    bool rootFile;  // NOTHERE.FOR declares the program X
    Lines console;
  } cases[] = {
      {"--callers",
       false,
       {"Searching for NOTHERE.FOR         ", "Searching for NOTHERE.for         ",
        "Not found; the program is looked for in every file.", "", "",
        "Listing all SUBROUTINE calls.", "MAIN.FOR    ", "Capitalizing all names...", "",
        "Deriving TREE structure", "Program not in list (did you use capitals/lower case?)",
        "The files declare 1 main program:", "  MAIN in MAIN.FOR, line 4",
        "1 file read from 1 folder.", ""}},
      {"--exclude=B",
       true,
       {"Searching for NOTHERE.FOR         ", "Found.", "", "", "Listing all SUBROUTINE calls.",
        "MAIN.FOR    ", "NOTHERE.FOR ", "Capitalizing all names...", "", "Deriving TREE structure",
        "Program not in list (did you use capitals/lower case?)",
        "The files declare 2 main programs:", "  MAIN in MAIN.FOR, line 4",
        "  X in NOTHERE.FOR, line 1", "2 files read from 1 folder.", ""}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeProgram(dir, {{"SUBROUTINE A", {"B"}}, {"PROGRAM MAIN", {"A"}}});
    if (c.rootFile) dir.write("NOTHERE.FOR", sourceText({"      PROGRAM X", "      END"}));
    const auto result = runIn(dir.path, {"NOTHERE", "-EF", c.option});
    EXPECT_EQ(result.status, 1) << c.option;
    // These lines come before the file search and are the same for both cases, so the table starts
    // with the search.
    Lines console = {"", "Extensions used:       *.for|                  ",
                     "Maximum sublevels:  50"};
    console.insert(console.end(), c.console.begin(), c.console.end());
    EXPECT_EQ(result.console, consoleLines(console)) << c.option;
  }
}

// Has the signature of writeExample, so that both can be stored by name as the `sources` of a case
// below.
void cycles(const TempDir& dir) {
  writeProgram(dir, kCycles);
}

// The callers chart reads the example upwards: WORK and STEP call LOG, WORK calls STEP, MAIN calls
// WORK. This gives LOG the branches WORK, MAIN and STEP, WORK, MAIN. Sublevels count from 0 for
// the direct callers and take two columns apiece, so -N0 leaves one level and -N4 five, the
// deepest mark standing behind nine blanks.
TEST(CallersTest, ChartsWithEveryChartOption) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> sources;
    Lines args;
    std::string chartName;
    std::string chart;
  } cases[] = {
      {"-R with --utf8 and -S",
       writeExample,
       {"log", "-EF", "--callers", "-R", "--utf8", "-S"},
       "LOG.TRE",
       testing::fileLines({"Maximum sublevels:  50", " ", " LOG" + std::string(17, ' '), " \u2502 ",
                           " \u251c\u2500WORK    ", " \u2502 \u2514\u2500MAIN    ", " \u2502 ",
                           " \u2514\u2500STEP    ", "   \u2514\u2500WORK    ",
                           "     \u2514\u2500MAIN    ", "     "})},
      {"two routines of one name are one caller",
       [](const TempDir& d) {
         // A SUBROUTINE and a FUNCTION are both named X and both call LOG, yet X gets one line.
         // MAIN reaches X twice as well, by CALL X and, as -F counts references, by X(1). It also
         // gets one line, without the (F) marker.
         d.write("MAIN.FOR", sourceText({"      PROGRAM MAIN", "      CALL X", "      Y = X(1)",
                                         "      END", "      SUBROUTINE X", "      CALL LOG",
                                         "      END", "      FUNCTION X(I)", "      CALL LOG",
                                         "      END", "      SUBROUTINE LOG", "      END"}));
       },
       {"log", "-EF", "-F", "--callers"},
       "LOG.TRE",
       chart(" 50", "LOG", {" \\-X    ", "   \\-MAIN    "})},
      {"every path up to the routines nothing calls",
       writeExample,
       {"log", "-EF", "--callers"},
       "LOG.TRE",
       chart(" 50", "LOG",
             {" |-WORK    ", " | \\-MAIN    ", " \\-STEP    ", "   \\-WORK    ",
              "     \\-MAIN    "})},
      {"--prune shows each caller's callers once",
       writeExample,
       {"log", "-EF", "--callers", "--prune"},
       "LOG.TRE",
       chart(" 50", "LOG",
             {" |-WORK    ", " | \\-MAIN    ", " \\-STEP    ", "   \\-WORK     [see 5]"})},
      {"-N0 keeps the direct callers only",
       writeExample,
       {"log", "-EF", "--callers", "-N0"},
       "LOG.TRE",
       chart("  0", "LOG", {" |-WORK    ", " \\-STEP    "})},
      {"a routine that references the name gets the function marker",
       writeExample,
       {"scale", "-EF", "-F", "--callers"},
       "SCALE.TRE",
       chart(" 50", "SCALE", {" \\-STEP (F)", "   \\-WORK    ", "     \\-MAIN    "})},
      {"a name that no file declares, -L",
       writeExample,
       {"done", "-EF", "--callers", "-L"},
       "done.TRE",
       chart(" 50", "done", {" \\-main    "})},
      {"cycles are cut by the depth limit and the re-entry rule, as in the chart",
       cycles,
       {"a", "-EF", "--callers", "-N4"},
       "A.TRE",
       chart(
           "  4", "A",
           {" |-MAIN    ",         " |-B    ",          " | |-MAIN    ",     " | \\-C    ",
            " |   \\-A    ",       " |     |-MAIN    ", " |     |-B    ",    " |     | |-MAIN    ",
            " |     | \\-C    ",   " |     \\-C    ",   " |       \\-A    ", " \\-C    ",
            "   \\-A    ",         "     |-MAIN    ",   "     |-B    ",      "     | |-MAIN    ",
            "     | \\-C    ",     "     |   \\-A    ", "     \\-C    ",     "       \\-A    ",
            "         |-MAIN    ", "         |-B    ",  "         \\-C    "})},
      {"a call of an ENTRY point's name makes a caller of the routine holding it",
       [](const TempDir& d) {
         // OUT2 is an ENTRY inside OUT1, so MAIN, which calls OUT2, is charted as a caller of OUT1
         // beside OTHER, which calls OUT1 by name. The call of FLUSH stands behind the ENTRY line
         // and still counts as a call by OUT1.
         d.write("MAIN.FOR",
                 sourceText({"      PROGRAM MAIN", "      CALL OUT2", "      END",
                             "      SUBROUTINE OUT1", "      CALL LOGIT", "      ENTRY OUT2",
                             "      CALL FLUSH", "      END", "      SUBROUTINE OTHER",
                             "      CALL OUT1", "      END"}));
       },
       {"flush", "-EF", "--fixed-form", "--callers"},
       "FLUSH.TRE",
       chart(" 50", "FLUSH", {" \\-OUT1    ", "   |-MAIN    ", "   \\-OTHER    "})},
      {"cycles with --prune and -S",
       cycles,
       {"a", "-EF", "--callers", "--prune", "-S"},
       "A.TRE",
       chart(" 50", "A",
             {" |-MAIN    ", " |-B    ", " | |-MAIN    ", " | \\-C    ", " |   \\-A     [see 3]",
              " |   ", " \\-C     [see 8]"})},
  };
  // Several cases write the same LOG.TRE or A.TRE, so a fresh folder per case keeps one from
  // reading the chart of another. The checks are EXPECTs: a failing case is named by `what` and
  // the cases after it still run.
  for (const Case& c : cases) {
    TempDir dir;
    c.sources(dir);
    EXPECT_EQ(runIn(dir.path, c.args).status, 0) << c.what;
    EXPECT_EQ(dir.read(c.chartName), c.chart) << c.what;
  }
}

// A routine of a module with a long name is charted by its qualified name, longer than any
// program name; as the root of --callers it is taken whole.
TEST(CallersTest, QualifiedRootLongerThanAProgramName) {
  TempDir dir;
  // 62 letters and a digit make 63 characters, the longest name standard Fortran has allowed since
  // Fortran 2003. The two names differ in the last character, so cutting them short would turn
  // both modules into one.
  const std::string m1 = std::string(62, 'm') + "1";
  const std::string m2 = std::string(62, 'm') + "2";
  Lines lines;
  for (const std::string& m : {m1, m2}) {
    lines.insert(lines.end(), {"module " + m, "contains", "  subroutine run()", "  end subroutine",
                               "end module"});
  }
  // The program uses the first module, so `call run()` means that module's RUN. The RUN of the
  // second module has no caller here.
  lines.insert(lines.end(), {"program p", "  use " + m1, "  call run()", "end program"});
  dir.write("p.f90", sourceText(lines));
  std::string root = m1 + "::RUN";
  // The argument is given in lower case, while the chart and its file name carry capitals.
  // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : root) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto result = runIn(dir.path, {m1 + "::run", "--ext=f90", "--callers", "--unlimited"});
  EXPECT_EQ(result.status, 0);
  // The header is spelled out because chart() cannot take this root: 63 + 5 = 68 characters exceed
  // its 20 columns. No filling blanks follow such a heading.
  EXPECT_EQ(dir.read(root + ".TRE"),
            fileLines({"Maximum sublevels:  50", " ", " " + root, " | ", " \\-P    "}));
}

// The chart goes from callee to caller, but the arrows keep the direction of the calls. Nodes and
// edges come in the order in which the chart first shows them. WORK with MAIN below it stands
// twice in the chart, yet MAIN -> WORK is one edge.
TEST(CallersTest, DotEdgesStillRunFromCallerToCallee) {
  TempDir dir;
  writeExample(dir);
  ASSERT_EQ(runIn(dir.path, {"log", "-EF", "--callers", "--dot"}).status, 0);
  EXPECT_EQ(dir.read("LOG.DOT"),
            dotFile("LOG", {"\"LOG\" [style=bold];", "\"WORK\";", "\"MAIN\";", "\"STEP\";",
                            "\"WORK\" -> \"LOG\";", "\"MAIN\" -> \"WORK\";", "\"STEP\" -> \"LOG\";",
                            "\"WORK\" -> \"STEP\";"}));
}

// Leaving out a name cuts the paths through it, not the routines beyond it: without STEP, LOG
// still shows below WORK. In the callers chart of LOG, leaving out WORK also loses MAIN, as both
// paths to MAIN go through WORK.
TEST(ExcludeTest, NamesLeftOutWithEverythingBelowThem) {
  struct Case {
    const char* what;
    Lines args;
    std::string chartName;
    std::string chart;
  } cases[] = {
      {"wildcards and letter case",
       {"main", "-EF", "--exclude=l?g,In*"},
       "MAIN.TRE",
       chart(" 50", "MAIN", {" |-WORK    ", " | \\-STEP    ", " \\-DONE    "})},
      {"a routine below an excluded name still shows where another path reaches it",
       {"main", "-EF", "--exclude=STEP"},
       "MAIN.TRE",
       chart(" 50", "MAIN", {" |-INIT    ", " |-WORK    ", " | \\-LOG    ", " \\-DONE    "})},
      {"several options add up; * matches everything after",
       {"main", "-EF", "--exclude=W*", "--exclude=done"},
       "MAIN.TRE",
       chart(" 50", "MAIN", {" \\-INIT    "})},
      {"the callers chart leaves out excluded callers",
       {"log", "-EF", "--callers", "--exclude=work"},
       "LOG.TRE",
       chart(" 50", "LOG", {" \\-STEP    "})},
      {"the program charted is not left out; -F references are names too",
       {"main", "-EF", "-F", "--exclude=MAIN,SC*LE"},
       "MAIN.TRE",
       chart(" 50", "MAIN",
             {" |-INIT    ", " |-WORK    ", " | |-STEP    ", " | | \\-LOG    ", " | \\-LOG    ",
              " \\-DONE    "})},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeExample(dir);
    EXPECT_EQ(runIn(dir.path, c.args).status, 0) << c.what;
    EXPECT_EQ(dir.read(c.chartName), c.chart) << c.what;
  }
}

// A pattern that matches no name leaves the charts as they were; a hint says so, one line per
// such pattern, and the chart is written all the same.
TEST(ExcludeTest, PatternThatMatchesNothingGetsAHint) {
  TempDir dir;
  writeExample(dir);
  // Two options hold four patterns: L?G and DONE match names, logg* and x do not. The hints come
  // in command-line order and show a pattern as it was typed, and the status stays 0.
  const auto result = runIn(dir.path, {"main", "-EF", "--exclude=L?G,logg*", "--exclude=DONE,x"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            consoleLines(testing::completeRunConsole(
                "      *.for|", {"Searching for MAIN.FOR            ", "Found.", ""},
                {"MAIN.FOR    ", "UTIL.FOR    "}, "MAIN.TRE",
                {"Hint: the --exclude pattern logg* matches no name in the files read.",
                 "Hint: the --exclude pattern x matches no name in the files read."})));
  // The two matching patterns still take effect: without LOG nothing stands below STEP, and
  // without DONE the last branch is WORK, which therefore gets the closing mark.
  EXPECT_EQ(dir.read("MAIN.TRE"),
            chart(" 50", "MAIN", {" |-INIT    ", " \\-WORK    ", "   \\-STEP    "}));
}

// STEP disappears with the edges to and from it, while LOG stays through WORK -> LOG.
TEST(ExcludeTest, DotFileShowsWhatTheChartShows) {
  TempDir dir;
  writeExample(dir);
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "--exclude=STEP,DONE", "--dot"}).status, 0);
  EXPECT_EQ(
      dir.read("MAIN.DOT"),
      dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"INIT\";", "\"WORK\";", "\"LOG\";",
                       "\"MAIN\" -> \"INIT\";", "\"MAIN\" -> \"WORK\";", "\"WORK\" -> \"LOG\";"}));
}

}  // namespace
}  // namespace callmap
