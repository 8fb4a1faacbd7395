#include "chart/chart_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "tests/chart_tables.h"

namespace callmap {
namespace {

using testing::chartBytes;
using testing::ChartRun;
using testing::consoleLines;
using testing::fileLines;
using testing::fn;
using testing::optionLines;

// MAIN calls INIT, WORK and DONE; WORK calls STEP and then LOG; STEP calls LOG; DONE is
// declared nowhere.
void fillWorkedExample(RunContext& ctx) {
  testing::fillTables(ctx, {{"MAIN", {"INIT", "WORK", "DONE"}, kProgramEntry},
                            {"WORK", {"STEP", "LOG"}},
                            {"STEP", {"LOG"}},
                            {"LOG", {}},
                            {"INIT", {}}});
}

// The file is named by the program name in the chart case, as long as typed.
TEST(ChartFileTest, ChartFileName) {
  const struct {
    std::vector<std::string> arguments;
    const char* name;
  } cases[] = {
      {{"Main"}, "MAIN.TRE            "},
      {{"Main", "-L"}, "main.TRE            "},
      {{"abcdefgh"}, "ABCDEFGH.TRE        "},
      {{"x"}, "X.TRE               "},
  };
  for (const auto& c : cases) {
    ChartRun run(c.arguments);
    ASSERT_TRUE(run.phase(testing::openChartOf)) << c.name;
    EXPECT_EQ(run.ctx.chart.file.name, c.name);
    EXPECT_TRUE(run.dir.exists(run.chartName())) << c.name;
  }
}

TEST(ChartFileTest, WorkedExampleAndItsVariants) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string chartName;
    std::string expected;
  } cases[] = {
      {"defaults",
       {"MAIN"},
       "MAIN.TRE",
       fileLines({"Maximum sublevels:  50", " ", " MAIN                ", " | ", " |-INIT    ",
                  " |-WORK    ", " | |-STEP    ", " | | \\-LOG    ", " | \\-LOG    ",
                  " \\-DONE    "})},
      {"-R: code page 437 line strings",
       {"MAIN", "-R"},
       "MAIN.TRE",
       fileLines({"Maximum sublevels:  50", " ", " MAIN                ", " \xB3 ",
                  " \xC3\xC4INIT    ", " \xC3\xC4WORK    ", " \xB3 \xC3\xC4STEP    ",
                  " \xB3 \xB3 \xC0\xC4LOG    ", " \xB3 \xC0\xC4LOG    ",
                  " \xC0\xC4"
                  "DONE    "})},
      {"-S: spacing lines where blocks end below level 0",
       {"MAIN", "-S"},
       "MAIN.TRE",
       fileLines({"Maximum sublevels:  50", " ", " MAIN                ", " | ", " |-INIT    ",
                  " |-WORK    ", " | |-STEP    ", " | | \\-LOG    ", " | | ", " | \\-LOG    ",
                  " | ", " \\-DONE    "})},
      {"-L: lower case names and file name",
       {"main", "-L"},
       "main.TRE",
       fileLines({"Maximum sublevels:  50", " ", " main                ", " | ", " |-init    ",
                  " |-work    ", " | |-step    ", " | | \\-log    ", " | \\-log    ",
                  " \\-done    "})},
      {"-L with the name typed in capitals",
       {"MAIN", "-l"},
       "main.TRE",
       fileLines({"Maximum sublevels:  50", " ", " main                ", " | ", " |-init    ",
                  " |-work    ", " | |-step    ", " | | \\-log    ", " | \\-log    ",
                  " \\-done    "})},
  };
  for (const Case& c : cases) {
    ChartRun run(c.arguments);
    fillWorkedExample(run.ctx);
    ASSERT_TRUE(run.chartPhases()) << c.what;
    EXPECT_EQ(run.chartName(), c.chartName) << c.what;
    EXPECT_EQ(run.chart(), c.expected) << c.what;
  }
}

TEST(ChartFileTest, FunctionMarkers) {
  // A function reference at level 1, not last, below an ancestor that is not last either.
  const std::vector<testing::Routine> tables = {
      {"MAIN", {"A", "B"}, kProgramEntry}, {"A", {fn("FCN"), "X"}}, {"FCN", {}, kFunctionEntry}};
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {{"MAIN", "-F"}, chartBytes("MAIN", {"|-A    ", "| |-FCN (F)", "| \\-X    ", "\\-B    "})},
      {{"MAIN", "-F", "-L"},
       chartBytes("main", {"|-a    ", "| |-fcn (f)", "| \\-x    ", "\\-b    "})},
  };
  for (const Case& c : cases) {
    ChartRun run(c.arguments);
    testing::fillTables(run.ctx, tables);
    ASSERT_TRUE(run.chartPhases());
    EXPECT_EQ(run.chart(), c.expected) << c.arguments.back();
  }
}

TEST(ChartFileTest, MainProgramWithoutReferencesGivesTheHeaderOnly) {
  ChartRun run({"MAIN", "-N3"});
  testing::fillTables(run.ctx, {{"MAIN", {}, kProgramEntry}, {"A", {"B"}}});
  ASSERT_TRUE(run.chartPhases());
  EXPECT_EQ(run.chart(),
            fileLines({"Maximum sublevels:   3", " ", " MAIN                ", " | "}));
}

// A chain of 32 routines puts the leaf at level 32: 64 characters of prefix, the branch, the
// name and the marker.
// A tree line that fits the room is put together where its records are built: margins of every
// level and names of every length up to 40, lines of one record and of two (those of 79
// characters and those around them included), give the bytes of the general layout.
TEST(ChartFileTest, TreeLinesLaidOutInPlaceGiveTheBytesOfTheGeneralLayout) {
  std::string margins;
  for (int i = 0; i < 60; ++i) margins += "| ";
  for (std::int32_t level = 0; level <= 50; ++level) {
    for (std::size_t length = 1; length <= 40; ++length) {
      const std::string name(length, 'N');
      ChartFile chart;
      chart.file.replaced = true;
      chart.branchString = "+-";
      writeTreeLine(chart, name, margins, level, false, kCallMarker, 0);
      LineOutput general;
      general.countColumns = true;  // the general layout, the same bytes for ASCII text
      writeFree(general,
                {margins.substr(0, 2 * static_cast<std::size_t>(level)), "+-", name, kCallMarker});
      ASSERT_EQ(chart.file.out.bytes, general.bytes) << level << " " << length;
    }
  }
}

TEST(ChartFileTest, TreeLinesOf79And80CharactersWrap) {
  struct Case {
    std::string leaf;
    std::vector<std::string> lastLines;
  } cases[] = {
      {"ABCDEFGHI", {" " + std::string(64, ' ') + "\\-ABCDEFGHI    ", " "}},
      {"ABCDEFGHIJ", {" " + std::string(64, ' ') + "\\-ABCDEFGHIJ   ", "  "}},
  };
  for (const Case& c : cases) {
    std::vector<testing::Routine> tables = {{"MAIN", {"C00"}, kProgramEntry}};
    std::vector<std::string> lines = {"Maximum sublevels:  50", " ", " MAIN                ",
                                      " | "};
    for (int l = 0; l < 32; ++l) {
      const std::string name = (l < 10 ? "C0" : "C") + std::to_string(l);
      const std::string callee = l == 31 ? c.leaf : (l < 9 ? "C0" : "C") + std::to_string(l + 1);
      tables.push_back({name, {callee.c_str()}});
      lines.push_back(" " + std::string(2 * static_cast<std::size_t>(l), ' ') + "\\-" + name +
                      "    ");
    }
    lines.insert(lines.end(), c.lastLines.begin(), c.lastLines.end());
    ChartRun run({"MAIN"});
    testing::fillTables(run.ctx, tables);
    ASSERT_TRUE(run.chartPhases());
    EXPECT_EQ(lines[lines.size() - 2].size(), 80u);
    EXPECT_EQ(run.chart(), fileLines(lines)) << c.leaf;
  }
}

// The console from the command line to the end of the tree phase, then the given lines.
std::string consoleThroughTreePhase(const std::vector<std::string>& tail) {
  std::vector<std::string> lines = optionLines();
  lines.insert(lines.end(), {"Capitalizing all names...", "", "Deriving TREE structure"});
  lines.insert(lines.end(), tail.begin(), tail.end());
  return consoleLines(lines);
}

TEST(ChartFileTest, OlderLongerChartIsReplacedCompletely) {
  ChartRun run({"MAIN"});
  run.dir.write("MAIN.TRE", std::string(5000, 'x'));
  fillWorkedExample(run.ctx);
  ASSERT_TRUE(run.chartPhases());
  EXPECT_EQ(run.chart(), chartBytes("MAIN", {"|-INIT    ", "|-WORK    ", "| |-STEP    ",
                                             "| | \\-LOG    ", "| \\-LOG    ", "\\-DONE    "}));
}

// Tree lines below a routine of the binary tree where every M<l> and N<l> calls M<l+1> and
// then N<l+1>, down to level `depth`.
void binaryTreeLines(int level, int depth, const std::string& prefix,
                     std::vector<std::string>& lines) {
  if (level > depth) return;
  const std::string number = std::to_string(level);
  lines.push_back(prefix + "|-M" + number + "    ");
  binaryTreeLines(level + 1, depth, prefix + "| ", lines);
  lines.push_back(prefix + "\\-N" + number + "    ");
  binaryTreeLines(level + 1, depth, prefix + "  ", lines);
}

TEST(ChartFileTest, LongChartIsDeliveredInPiecesAndReplacesAnOlderOne) {
  constexpr int kDepth = 13;
  std::vector<testing::Routine> tables = {{"MAIN", {"M0", "N0"}, kProgramEntry}};
  for (int l = 0; l < kDepth; ++l) {
    const std::string next = std::to_string(l + 1);
    for (const char* stem : {"M", "N"}) {
      tables.push_back({stem + std::to_string(l), {("M" + next).c_str(), ("N" + next).c_str()}});
    }
  }
  std::vector<std::string> lines;
  binaryTreeLines(0, kDepth, "", lines);
  const std::string expected = chartBytes("MAIN", lines);
  ASSERT_GT(expected.size(), 4 * kDeliverySize);

  ChartRun run({"MAIN"});
  run.dir.write("MAIN.TRE", std::string(5 * kDeliverySize, 'x'));
  testing::fillTables(run.ctx, tables);
  ASSERT_TRUE(run.chartPhases());
  EXPECT_EQ(run.chart(), expected);
}

TEST(ChartFileTest, StopBeforeTheHeaderLeavesTheChartAsItWas) {
  const std::string notInList = "Program not in list (did you use capitals/lower case?)";
  for (const bool older : {true, false}) {
    ChartRun run({"MAIN"});
    if (older) run.dir.write("MAIN.TRE", "older chart\r\n");
    testing::fillTables(run.ctx, {{"OTHER", {"A"}, kProgramEntry}, {"MAINX", {"B"}}});
    EXPECT_FALSE(run.chartPhases());
    EXPECT_EQ(run.console(), consoleThroughTreePhase({notInList, ""}));
    EXPECT_EQ(run.chart(), older ? "older chart\r\n" : "") << older;
    EXPECT_FALSE(run.ctx.chart.file.handle.isOpen());
  }
}

// As the tool may run as the superuser, a regular file without any write permission bit
// counts as read-only whoever runs it.
TEST(ChartFileTest, ChartThatCannotBeOpenedStops) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*prepare)(const testing::TempDir& dir);
  } cases[] = {
      {"read-only file",
       [](const testing::TempDir& dir) {
         dir.write("MAIN.TRE", "old\r\n");
         fs::permissions(dir.path / "MAIN.TRE",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
      {"directory",
       [](const testing::TempDir& dir) { fs::create_directory(dir.path / "MAIN.TRE"); }},
      {"FIFO without a reader",
       [](const testing::TempDir& dir) { ::mkfifo((dir.path / "MAIN.TRE").c_str(), 0666); }},
  };
  std::vector<std::string> expected = optionLines();
  expected.insert(expected.end(), {"Error opening CALLMAP.TRE", ""});
  for (const Case& c : cases) {
    ChartRun run({"MAIN"});
    c.prepare(run.dir);
    EXPECT_FALSE(run.phase(testing::openChartOf)) << c.what;
    EXPECT_EQ(run.console(), consoleLines(expected)) << c.what;
  }
  ChartRun run({"MAIN"});
  cases[0].prepare(run.dir);
  EXPECT_FALSE(run.phase(testing::openChartOf));
  EXPECT_EQ(run.dir.read("MAIN.TRE"), "old\r\n");

  // With a long option a line names the chart file, which the fixed message does not.
  for (const Case& c : cases) {
    ChartRun withLong({"MAIN", "-L", "--prune"});
    c.prepare(withLong.dir);
    fs::rename(withLong.dir.path / "MAIN.TRE", withLong.dir.path / "main.TRE");
    std::vector<std::string> lines = optionLines();
    lines.insert(lines.end(), {"Error opening CALLMAP.TRE",
                               "The chart file main.TRE cannot be created or replaced.", ""});
    EXPECT_FALSE(withLong.phase(testing::openChartOf)) << c.what;
    EXPECT_EQ(withLong.console(), consoleLines(lines)) << c.what;
  }
}

TEST(ChartFileTest, ChartThatCannotBeWrittenStops) {
  ChartRun run({"MAIN"});
  std::filesystem::create_symlink("/dev/full", run.dir.path / "MAIN.TRE");
  fillWorkedExample(run.ctx);
  EXPECT_FALSE(run.chartPhases());
  EXPECT_EQ(run.console(),
            consoleThroughTreePhase({"Error writing file MAIN.TRE            ", " ", ""}));
  EXPECT_FALSE(run.ctx.chart.file.handle.isOpen());
}

TEST(ChartFileTest, DeviceIsWrittenWithoutCutting) {
  // Cutting /dev/null would fail; a chart name that leads to it is written as it is.
  ChartRun run({"MAIN"});
  std::filesystem::create_symlink("/dev/null", run.dir.path / "MAIN.TRE");
  fillWorkedExample(run.ctx);
  EXPECT_TRUE(run.chartPhases());
  endOfRun(run.ctx);
  EXPECT_EQ(run.console(), consoleThroughTreePhase({}));
}

}  // namespace
}  // namespace callmap
