// Whole runs with --prune: the chart shows each routine's calls once and refers to them later;
// the console is the one of the same run without it, and --dot draws what the pruned chart
// shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_field.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::dotFile;
using testing::fileLines;
using testing::Program;
using testing::runIn;
using testing::TempDir;
using testing::writeProgram;
using Lines = std::vector<std::string>;

const std::string main16(16, ' ');

// MAIN calls A, B and D; A calls C; B calls A; D calls B.
const Program kShared = {{"PROGRAM MAIN", {"A", "B", "D"}},
                         {"SUBROUTINE A", {"C"}},
                         {"SUBROUTINE B", {"A"}},
                         {"SUBROUTINE D", {"B"}}};

// The console of a run of main with -EF on one file MAIN.FOR: the worked example's, without
// its second file.
Lines oneFileConsole() {
  Lines console = testing::workedExampleConsole();
  std::erase(console, "UTIL.FOR    ");
  return console;
}

TEST(PruneTest, SharedRoutinesConsoleChartAndGraph) {
  TempDir dir;
  writeProgram(dir, kShared);
  const auto result = runIn(dir.path, {"main", "-EF", "--prune", "--dot"});
  EXPECT_EQ(result.status, 0);
  Lines console = oneFileConsole();
  console.push_back(testing::laterOutputLine("MAIN.DOT"));
  EXPECT_EQ(result.console, consoleLines(console));
  EXPECT_EQ(
      dir.read("MAIN.TRE"),
      fileLines({"Maximum sublevels:  50", " ", " MAIN" + main16, " | ", " |-A    ", " | \\-C    ",
                 " |-B    ", " | \\-A     [see 5]", " \\-D    ", "   \\-B     [see 7]"}));
  EXPECT_EQ(
      dir.read("MAIN.DOT"),
      dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"A\";", "\"C\" [style=dashed];", "\"B\";",
                       "\"D\";", "\"MAIN\" -> \"A\";", "\"A\" -> \"C\";", "\"MAIN\" -> \"B\";",
                       "\"B\" -> \"A\";", "\"MAIN\" -> \"D\";", "\"D\" -> \"B\";"}));
}

TEST(PruneTest, OtherOptionsAsWithoutIt) {
  const std::string cpV = "\xB3", cpBranch = "\xC3\xC4", cpLast = "\xC0\xC4";  // code page 437
  const std::string v = "\xE2\x94\x82";                                        // U+2502
  const std::string branch = "\xE2\x94\x9C\xE2\x94\x80";                       // U+251C U+2500
  const std::string last = "\xE2\x94\x94\xE2\x94\x80";                         // U+2514 U+2500
  struct Case {
    const char* what;
    Lines args;
    std::string chartName;
    Lines chart;
  } cases[] = {
      {"compared without regard to case, among the other options",
       {"main", "--PRUNE", "-EF", "-S"},
       "MAIN.TRE",
       {"Maximum sublevels:  50", " ", " MAIN" + main16, " | ", " |-A    ", " | \\-C    ", " | ",
        " |-B    ", " | \\-A     [see 5]", " | ", " \\-D    ", "   \\-B     [see 8]", "   "}},
      {"-R: code page 437 lines",
       {"main", "-EF", "-R", "--Prune"},
       "MAIN.TRE",
       {"Maximum sublevels:  50", " ", " MAIN" + main16, " " + cpV + " ", " " + cpBranch + "A    ",
        " " + cpV + " " + cpLast + "C    ", " " + cpBranch + "B    ",
        " " + cpV + " " + cpLast + "A     [see 5]", " " + cpLast + "D    ",
        "   " + cpLast + "B     [see 7]"}},
      {"-R --utf8: UTF-8 lines",
       {"main", "-EF", "-R", "--utf8", "--prune"},
       "MAIN.TRE",
       {"Maximum sublevels:  50", " ", " MAIN" + main16, " " + v + " ", " " + branch + "A    ",
        " " + v + " " + last + "C    ", " " + branch + "B    ",
        " " + v + " " + last + "A     [see 5]", " " + last + "D    ",
        "   " + last + "B     [see 7]"}},
      {"-L: lower case",
       {"MAIN", "-L", "-EF", "--prune"},
       "main.TRE",
       {"Maximum sublevels:  50", " ", " main" + main16, " | ", " |-a    ", " | \\-c    ",
        " |-b    ", " | \\-a     [see 5]", " \\-d    ", "   \\-b     [see 7]"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeProgram(dir, kShared);
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(dir.read(c.chartName), fileLines(c.chart)) << c.what;

    // The console is the one of the same run without --prune.
    Lines unpruned = c.args;
    std::erase_if(unpruned,
                  [](const std::string& arg) { return equalIgnoringCase(arg, "--prune"); });
    TempDir plainDir;
    writeProgram(plainDir, kShared);
    EXPECT_EQ(result.console, runIn(plainDir.path, unpruned).console) << c.what;
  }
}

TEST(PruneTest, GraphHoldsWhatThePrunedChartShows) {
  // MAIN calls A and R; A calls R; R calls S; S calls T. With -N2, R is expanded below A,
  // where S stands at the depth limit; MAIN's own R refers to it, so S's call of T is shown
  // nowhere. Without --prune, R's calls are shown again below MAIN's R, down to T.
  const Program program = {{"PROGRAM MAIN", {"A", "R"}},
                           {"SUBROUTINE A", {"R"}},
                           {"SUBROUTINE R", {"S"}},
                           {"SUBROUTINE S", {"T"}}};
  const Lines common = {"\"MAIN\" [style=bold];", "\"A\";", "\"R\";", "\"S\";"};
  struct Case {
    const char* what;
    Lines args;
    Lines chart;
    Lines graph;
  } cases[] = {
      {"pruned",
       {"MAIN", "-EF", "-N2", "--prune", "--dot"},
       {" |-A    ", " | \\-R    ", " |   \\-S    ", " \\-R     [see 6]"},
       {"\"MAIN\" -> \"A\";", "\"A\" -> \"R\";", "\"R\" -> \"S\";", "\"MAIN\" -> \"R\";"}},
      {"unpruned",
       {"MAIN", "-EF", "-N2", "--dot"},
       {" |-A    ", " | \\-R    ", " |   \\-S    ", " \\-R    ", "   \\-S    ", "     \\-T    "},
       {"\"T\" [style=dashed];", "\"MAIN\" -> \"A\";", "\"A\" -> \"R\";", "\"R\" -> \"S\";",
        "\"MAIN\" -> \"R\";", "\"S\" -> \"T\";"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeProgram(dir, program);
    ASSERT_EQ(runIn(dir.path, c.args).status, 0) << c.what;
    Lines chart = {"Maximum sublevels:   2", " ", " MAIN" + main16, " | "};
    chart.insert(chart.end(), c.chart.begin(), c.chart.end());
    EXPECT_EQ(dir.read("MAIN.TRE"), fileLines(chart)) << c.what;
    Lines graph = common;
    graph.insert(graph.end(), c.graph.begin(), c.graph.end());
    EXPECT_EQ(dir.read("MAIN.DOT"), dotFile("MAIN", graph)) << c.what;
  }
}

}  // namespace
}  // namespace callmap
