/*
 * Compares chart files byte for byte with the lines each table of routines must give. Each case
 * makes a run from its arguments, fills the run's context with the routines, lets the chart phases
 * write the file, and has chartBytes build the expected bytes from the listed lines. The first
 * tests cover the plain walk: depth, re-entry, choice among routines of one name, spacing. The
 * later ones add --prune, where a line's position in the file matters because references quote it.
 * The last one runs the phases singly to look at the console and at the chart file being closed.
 */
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

// One run and the chart it must give. The order of `tables` counts where two routines share a
// name, since the first one with references is expanded.
struct WalkCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<Routine> tables;
  std::vector<std::string> lines;  // tree and spacing lines, without their leading blank
  // Goes into the expected bytes only and does not limit the run, so a case with -N in `arguments`
  // has to repeat the digit here.
  int maxSublevels = 50;
  const char* mainName = "MAIN";  // header 3, in the chart case
};

void expectCharts(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    ChartRun run(c.arguments);
    testing::fillTables(run.ctx, c.tables);
    // A failure here returns from the helper and skips the remaining cases; a chart that merely
    // differs is reported and the loop goes on.
    ASSERT_TRUE(run.chartPhases()) << c.what;
    EXPECT_EQ(run.chart(), chartBytes(c.mainName, c.lines, c.maxSublevels)) << c.what;
  }
}

// Every entry of these tables is the only one of its block: the prefix is all blanks.
std::string leafAt(int level, const std::string& name) {
  // Two blanks per level, so level 2 puts four before the "\-". The four blanks after the name
  // fill the columns where a function reference shows " (F)".
  return std::string(2 * static_cast<std::size_t>(level), ' ') + "\\-" + name + "    ";
}

// DONE is called but declared nowhere, and LOG is called from both WORK and STEP but calls
// nothing. Both stay leaves, which is why --prune leaves this chart unchanged: a routine without
// calls gets no reference.
const std::vector<Routine> kWorkedExample = {{"MAIN", {"INIT", "WORK", "DONE"}, kProgramEntry},
                                             {"WORK", {"STEP", "LOG"}},
                                             {"STEP", {"LOG"}},
                                             {"LOG", {}},
                                             {"INIT", {}}};

// Levels count from 0 for the main program's own references, so -N1 prints levels 0 and 1. STEP
// then stands at the limit and its call of LOG is not shown.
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

// Below level 0 an entry stays a leaf when its block's first entry has the name last descended
// from. In A-B-A the walk descends from A, then from B; the A at level 2 has a block beginning
// with B, so it is cut. With A -> X, B the block begins with X, and the cycle runs on to the
// limit. Coming back up does not reset the remembered entry, so the rule can also cut a routine
// that is in no cycle, as C in the fourth case.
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
      {"at level 0 C is expanded although the last descent was made from its first entry",
       {"MAIN"},
       {{"MAIN", {"A", "C"}, kProgramEntry}, {"A", {"C"}}, {"C", {"D"}}, {"D", {"E"}}},
       {"|-A    ", "| \\-C    ", "|   \\-D    ", "|     \\-E    ", "\\-C    ", "  \\-D    ",
        "    \\-E    "}},
  });
}

// The name alone decides, not the kind of routine or of reference, and blocks without references
// are skipped. Names must match in full: NOWHER does not serve for NOWHERE.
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

// D ends the blocks of C, B and A at once, yet one spacing line follows, with the margin of D's
// level. The end of the main program's own block, after Z, adds none.
TEST(TreeWalkTest, OneSpacingLinePerFinishedBlock) {
  // D is the last entry at level 3, and its parents are last entries too.
  expectCharts({
      {"-S",
       {"MAIN", "-S"},
       {{"MAIN", {"A", "Z"}, kProgramEntry}, {"A", {"B"}}, {"B", {"C"}}, {"C", {"D"}}},
       {"|-A    ", "| \\-B    ", "|   \\-C    ", "|     \\-D    ", "|     ", "\\-Z    "}},
  });
}

// With --prune the chart's lines count from 1 over the whole file: the header is lines 1 to 4,
// so the first tree line is line 5.
TEST(TreeWalkTest, PrunedChartShowsEachRoutineOnce) {
  expectCharts({
      {"nothing repeats: the worked example is unchanged",
       {"MAIN", "--prune"},
       kWorkedExample,
       {"|-INIT    ", "|-WORK    ", "| |-STEP    ", "| | \\-LOG    ", "| \\-LOG    ",
        "\\-DONE    "}},
      {"later entries of a routine refer to the line of its first",
       {"MAIN", "--prune"},
       {{"MAIN", {"A", "B", "D"}, kProgramEntry}, {"A", {"C"}}, {"B", {"A"}}, {"D", {"B"}}},
       {"|-A    ", "| \\-C    ", "|-B    ", "| \\-A     [see 5]", "\\-D    ",
        "  \\-B     [see 7]"}},
      {"a routine called from two places shows its subtree once",
       {"MAIN", "--prune"},
       {{"MAIN", {"A", "B"}, kProgramEntry}, {"A", {"C"}}, {"B", {"C"}}, {"C", {"D", "E"}}},
       {"|-A    ", "| \\-C    ", "|   |-D    ", "|   \\-E    ", "\\-B    ", "  \\-C     [see 6]"}},
      {"a cycle back to the main program refers to header line 3",
       {"MAIN", "--prune"},
       {{"MAIN", {"A"}, kProgramEntry}, {"A", {"B"}}, {"B", {"MAIN", "A"}}},
       {leafAt(0, "A"), leafAt(1, "B"), "    |-MAIN     [see 3]", leafAt(2, "A") + " [see 5]"}},
      {"a three-routine cycle stops at its first repeat",
       {"MAIN", "-N9", "--prune"},
       {{"MAIN", {"A"}, kProgramEntry}, {"A", {"B"}}, {"B", {"C"}}, {"C", {"A"}}},
       {leafAt(0, "A"), leafAt(1, "B"), leafAt(2, "C"), leafAt(3, "A") + " [see 5]"},
       9},
      {"no re-entry rule: C is expanded below B, and below A refers to it",
       {"MAIN", "--prune"},
       {{"MAIN", {"A"}, kProgramEntry},
        {"A", {"B", "C"}},
        {"B", {"C"}},
        {"C", {"D"}},
        {"D", {"E"}}},
       {"\\-A    ", "  |-B    ", "  | \\-C    ", "  |   \\-D    ", "  |     \\-E    ",
        "  \\-C     [see 7]"}},
      {"the first routine of the name with calls is the one expanded",
       {"MAIN", "--prune"},
       {{"MAIN", {"X", "Y"}, kProgramEntry},
        {"X", {}},
        {"X", {"Z"}, kFunctionEntry},
        {"Y", {"X"}},
        {"X", {"W"}}},
       {"|-X    ", "| \\-Z    ", "\\-Y    ", "  \\-X     [see 5]"}},
      {"a leaf at the depth limit counts as no expansion: B is expanded later",
       {"MAIN", "-N1", "--prune"},
       {{"MAIN", {"A", "B"}, kProgramEntry}, {"A", {"B"}}, {"B", {"C"}}, {"C", {"D"}}},
       {"|-A    ", "| \\-B    ", "\\-B    ", "  \\-C    "},
       1},
      {"a routine met only at the depth limit never gets a reference",
       {"MAIN", "-N1", "--prune"},
       {{"MAIN", {"A", "E"}, kProgramEntry}, {"A", {"B"}}, {"E", {"B"}}, {"B", {"C"}}},
       {"|-A    ", "| \\-B    ", "\\-E    ", "  \\-B    "},
       1},
      {"at the depth limit a routine already expanded still gets its reference",
       {"MAIN", "-N1", "--prune"},
       {{"MAIN", {"B", "A"}, kProgramEntry}, {"A", {"B"}}, {"B", {"C"}}},
       {"|-B    ", "| \\-C    ", "\\-A    ", "  \\-B     [see 5]"},
       1},
      {"-N0: only the main program counts as expanded",
       {"MAIN", "-N0", "--prune"},
       {{"MAIN", {"A", "B"}, kProgramEntry}, {"A", {"MAIN"}}, {"B", {"A"}}},
       {"|-A    ", "\\-B    "},
       0},
      {"-S: spacing lines are counted",
       {"MAIN", "-S", "--prune"},
       {{"MAIN", {"A", "B", "D"}, kProgramEntry},
        {"A", {"X"}},
        {"B", {"C"}},
        {"C", {"Z"}},
        {"D", {"B"}}},
       {"|-A    ", "| \\-X    ", "| ", "|-B    ", "| \\-C    ", "|   \\-Z    ", "|   ", "\\-D    ",
        "  \\-B     [see 8]", "  "}},
      {"-L -F: the reference follows the function marker",
       {"MAIN", "-L", "-F", "--prune"},
       {{"MAIN", {"A", fn("FCN")}, kProgramEntry},
        {"A", {fn("FCN")}},
        {"FCN", {"B"}, kFunctionEntry}},
       {"|-a    ", "| \\-fcn (f)", "|   \\-b    ", "\\-fcn (f) [see 6]"},
       50,
       "main"},
  });
}

// Names of 20 characters: the chain N00 -> N01 -> ... -> N28 -> N00 below MAIN, which then
// calls N28 itself. From level 27 on the lines are longer than 79 characters and wrap once.
TEST(TreeWalkTest, PrunedChartCountsAWrappedLineByItsFirstLine) {
  // Three characters of number and 17 of padding; the zero keeps names below 10 at the same
  // length, on which the wrapping point depends.
  auto name = [](int k) {
    return std::string(k < 10 ? "N0" : "N") + std::to_string(k) + std::string(17, 'X');
  };
  std::vector<Routine> tables = {{"MAIN", {name(0).c_str(), name(28).c_str()}, kProgramEntry}};
  // The last routine calls the first, which closes the cycle.
  for (int k = 0; k <= 28; ++k) tables.push_back({name(k), {name(k < 28 ? k + 1 : 0).c_str()}});

  // Every line at level 1 and below stands under N00, the first of MAIN's two entries.
  auto margin = [](int level) {
    // Level 0 is handled apart because level - 1 would be negative there and the string's length
    // would turn into a huge unsigned value.
    return level == 0 ? std::string() : "| " + std::string(2 * (level - 1), ' ');
  };
  std::vector<std::string> lines = {"|-" + name(0) + "    "};
  for (int level = 1; level <= 26; ++level) {
    lines.push_back(margin(level) + "\\-" + name(level) + "    ");
  }
  // Lines 32 and 33, 34 and 35, 36 and 37: each text split after its 79th character.
  for (const std::string& text :
       {margin(27) + "\\-" + name(27) + "    ", margin(28) + "\\-" + name(28) + "    ",
        margin(29) + "\\-" + name(0) + "     [see 5]"}) {
    // At level 29 the cut falls inside the name: margin, "\-" and name take 80 characters, so the
    // second part begins with the last X, followed by the blanks and the reference.
    lines.push_back(text.substr(0, 79));
    lines.push_back(text.substr(79));
  }
  lines.push_back("\\-" + name(28) + "     [see 34]");

  ChartRun run({"MAIN", "--prune"});
  testing::fillTables(run.ctx, tables);
  ASSERT_TRUE(run.chartPhases());
  EXPECT_EQ(run.chart(), chartBytes("MAIN", lines));
}

TEST(TreeWalkTest, ConsoleOfACompleteWalk) {
  ChartRun run({"MAIN"});
  testing::fillTables(run.ctx, kWorkedExample);
  // The phases run one at a time, the chart opened before the walk writes into it, so that the
  // console holds the output of these two.
  ASSERT_TRUE(run.phase(testing::openChartOf));
  ASSERT_TRUE(run.phase(testing::deriveTreeOf));
  std::vector<std::string> lines = testing::optionLines();
  lines.insert(lines.end(), {"", "Deriving TREE structure"});
  // The walk leaves the console line of its message unfinished, so the line end is added here
  // before comparing.
  EXPECT_EQ(run.console() + "\r\n", testing::consoleLines(lines));
  // Closing the chart is part of the walk; no later step in this test does it.
  EXPECT_FALSE(run.ctx.chart.file.handle.isOpen());
}

}  // namespace
}  // namespace callmap
