#include "chart/tree_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/chart_tables.h"

namespace callmap {
namespace {

using testing::chartBytes;
using testing::ChartRun;
using testing::fn;
using testing::Routine;

struct WalkCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<Routine> tables;
  std::vector<std::string> lines;  // tree and spacing lines, without their leading blank
  int maxSublevels = 50;
};

void expectCharts(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    ChartRun run(c.arguments);
    testing::fillTables(run.ctx, c.tables);
    ASSERT_TRUE(run.chartPhases()) << c.what;
    EXPECT_EQ(run.chart(), chartBytes("MAIN", c.lines, c.maxSublevels)) << c.what;
  }
}

// Every entry of these tables is the only one of its block: the prefix is all blanks.
std::string leafAt(int level, const std::string& name) {
  return std::string(2 * static_cast<std::size_t>(level), ' ') + "\\-" + name + "    ";
}

const std::vector<Routine> kWorkedExample = {{"MAIN", {"INIT", "WORK", "DONE"}, kProgramEntry},
                                             {"WORK", {"STEP", "LOG"}},
                                             {"STEP", {"LOG"}},
                                             {"LOG", {}},
                                             {"INIT", {}}};

TEST(TreeWalkTest, DepthLimit) {
  expectCharts({
      {"-N0 lists the main program's references only",
       {"MAIN", "-N0"},
       kWorkedExample,
       {"|-INIT    ", "|-WORK    ", "\\-DONE    "},
       0},
      {"-N1 shows one more level",
       {"MAIN", "-N1"},
       kWorkedExample,
       {"|-INIT    ", "|-WORK    ", "| |-STEP    ", "| \\-LOG    ", "\\-DONE    "},
       1},
  });
}

TEST(TreeWalkTest, ReEntryRule) {
  expectCharts({
      {"A-B-A: the cycle is cut where A begins with the entry last descended from",
       {"MAIN"},
       {{"MAIN", {"A"}, kProgramEntry}, {"A", {"B"}}, {"B", {"A"}}},
       {leafAt(0, "A"), leafAt(1, "B"), leafAt(2, "A")}},
      {"a two-routine cycle through second references repeats down to the limit",
       {"MAIN", "-N5"},
       {{"MAIN", {"A"}, kProgramEntry}, {"A", {"X", "B"}}, {"B", {"Y", "A"}}},
       {"\\-A    ", "  |-X    ", "  \\-B    ", "    |-Y    ", "    \\-A    ", "      |-X    ",
        "      \\-B    ", "        |-Y    ", "        \\-A    ", "          |-X    ",
        "          \\-B    "},
       5},
      {"a three-routine cycle repeats down to the limit",
       {"MAIN", "-N9"},
       {{"MAIN", {"A"}, kProgramEntry}, {"A", {"B"}}, {"B", {"C"}}, {"C", {"A"}}},
       {leafAt(0, "A"), leafAt(1, "B"), leafAt(2, "C"), leafAt(3, "A"), leafAt(4, "B"),
        leafAt(5, "C"), leafAt(6, "A"), leafAt(7, "B"), leafAt(8, "C"), leafAt(9, "A")},
       9},
      {"C shown as a leaf: the last descent was made from C's first reference, D",
       {"MAIN"},
       {{"MAIN", {"A"}, kProgramEntry},
        {"A", {"B", "C"}},
        {"B", {"C"}},
        {"C", {"D"}},
        {"D", {"E"}}},
       {"\\-A    ", "  |-B    ", "  | \\-C    ", "  |   \\-D    ", "  |     \\-E    ",
        "  \\-C    "}},
  });
}

TEST(TreeWalkTest, WhichRoutineIsExpanded) {
  expectCharts({
      {"a SUBROUTINE named like the main program and declared first is taken",
       {"MAIN"},
       {{"MAIN", {"X"}, kSubroutineEntry}, {"MAIN", {"Y"}, kProgramEntry}},
       {leafAt(0, "X")}},
      {"a SUBROUTINE without references is passed over for a later FUNCTION",
       {"MAIN"},
       {{"MAIN", {"X"}, kProgramEntry}, {"X", {}}, {"X", {"Z"}, kFunctionEntry}},
       {leafAt(0, "X"), leafAt(1, "Z")}},
      {"a function reference expands into the first routine of the name with references",
       {"MAIN", "-F"},
       {{"MAIN", {fn("X")}, kProgramEntry}, {"X", {"Z"}, kFunctionEntry}, {"X", {"W"}}},
       {"\\-X (F)", leafAt(1, "Z")}},
      {"a routine called from two places shows its subtree twice",
       {"MAIN"},
       {{"MAIN", {"A", "B"}, kProgramEntry}, {"A", {"C"}}, {"B", {"C"}}, {"C", {"D", "E"}}},
       {"|-A    ", "| \\-C    ", "|   |-D    ", "|   \\-E    ", "\\-B    ", "  \\-C    ",
        "    |-D    ", "    \\-E    "}},
      {"a name no routine declares is a leaf",
       {"MAIN"},
       {{"MAIN", {"NOWHERE"}, kProgramEntry}, {"NOWHER", {"A"}}},
       {leafAt(0, "NOWHERE")}},
  });
}

TEST(TreeWalkTest, OneSpacingLinePerFinishedBlock) {
  // D is the last entry at level 3, and its parents are last entries too.
  expectCharts({
      {"-S",
       {"MAIN", "-S"},
       {{"MAIN", {"A", "Z"}, kProgramEntry}, {"A", {"B"}}, {"B", {"C"}}, {"C", {"D"}}},
       {"|-A    ", "| \\-B    ", "|   \\-C    ", "|     \\-D    ", "|     ", "\\-Z    "}},
  });
}

TEST(TreeWalkTest, ConsoleOfACompleteWalk) {
  ChartRun run({"MAIN"});
  testing::fillTables(run.ctx, kWorkedExample);
  ASSERT_TRUE(run.phase(openChart));
  ASSERT_TRUE(run.phase(deriveTree));
  std::vector<std::string> lines = testing::optionLines();
  lines.insert(lines.end(), {"", "Deriving TREE structure"});
  EXPECT_EQ(run.console() + "\r\n", testing::consoleLines(lines));
  EXPECT_FALSE(run.ctx.chart.handle.isOpen());
}

}  // namespace
}  // namespace callmap
