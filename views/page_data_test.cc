// The page's tree from the blocks the walk reads, as the pruned chart shows it. The graph's part
// of the page (kinds, places, calls, reach, lists) is tested on whole runs in
// tests/html_page_test.cc; here no site is logged, and the names come from the blocks.
#include "views/page_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/call_graph.h"
#include "tests/chart_tables.h"

namespace callmap {
namespace {

using testing::ChartRun;
using testing::fn;
using testing::Routine;
using Lines = std::vector<std::string>;

// Each tree line as depth, name, and "(F)" and "-> line" where it has them.
Lines treeText(const PageData& page) {
  Lines lines;
  for (const PageTreeLine& line : page.tree) {
    std::string text = std::to_string(line.depth) + " " + page.routines[line.routine].name;
    if (line.flags & kFunctionReferenceFlag) text += " (F)";
    if (line.see >= 0) text += " -> " + std::to_string(line.see);
    lines.push_back(text);
  }
  return lines;
}

PageData pageOf(const std::vector<std::string>& arguments, const std::vector<Routine>& routines) {
  ChartRun run(arguments);
  testing::fillTables(run.ctx, routines);
  const ChartBlocks& shown = testing::buildGraphOf(run.ctx);
  return buildPageData(run.ctx.callGraph, shown, run.ctx.programNames.rootName,
                       run.ctx.options.maxSublevels);
}

TEST(PageDataTest, TheTreeShowsEachRoutinesCallsOnceAndLinksTheOtherLines) {
  // MAIN calls A, B and D; A calls C; B calls A; D calls B: the README's --prune example, with a
  // cycle A -> C -> A, a function reference and a name declared nowhere added.
  const std::vector<Routine> program = {
      {"MAIN", {"A", "B", "D", "NOWHERE"}, kProgramEntry},
      {"A", {"C"}},
      {"B", {"A", fn("F")}},
      {"C", {"A"}},
      {"D", {"B", "MAIN"}},
      {"F", {"C"}, kFunctionEntry},
      {"DEAD", {"A"}},
  };
  struct Case {
    std::vector<std::string> arguments;
    Lines tree;
  } cases[] = {
      {{"main"},
       {"0 MAIN", "1 A", "2 C", "3 A -> 1", "1 B", "2 A -> 1", "2 F (F)", "3 C -> 2", "1 D",
        "2 B -> 4", "2 MAIN -> 0", "1 NOWHERE"}},
      // -N1: the root's calls and theirs; C at the deepest level stays a leaf whose calls no
      // line shows, and F below B too.
      {{"main", "-N1"},
       {"0 MAIN", "1 A", "2 C", "1 B", "2 A -> 1", "2 F (F)", "1 D", "2 B -> 3", "2 MAIN -> 0",
        "1 NOWHERE"}},
      // -N0: the root's calls only, leaves all.
      {{"main", "-N0"}, {"0 MAIN", "1 A", "1 B", "1 D", "1 NOWHERE"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(treeText(pageOf(c.arguments, program)), c.tree) << c.arguments.back();
  }
}

TEST(PageDataTest, ALeafAtTheDepthLimitLinksToALaterExpansion) {
  // With -N1, B below A is a leaf at the deepest level, and no line shows its calls.
  const std::vector<Routine> program = {
      {"MAIN", {"A", "C"}, kProgramEntry},
      {"A", {"B"}},
      {"B", {"C"}},
      {"C", {"LOG"}},
  };
  EXPECT_EQ(treeText(pageOf({"main", "-N1"}, program)),
            (Lines{"0 MAIN", "1 A", "2 B", "1 C", "2 LOG"}));
  // With -N2, C below B is that leaf, and links to MAIN's C, which shows its calls.
  EXPECT_EQ(treeText(pageOf({"main", "-N2"}, program)),
            (Lines{"0 MAIN", "1 A", "2 B", "3 C -> 4", "1 C", "2 LOG"}));
}

TEST(PageDataTest, ARoutineDeclaredTwiceIsExpandedIntoItsFirstNonEmptyBlock) {
  const std::vector<Routine> program = {
      {"MAIN", {"W", "W"}, kProgramEntry},
      {"W", {}},
      {"W", {"X", "X", fn("Y")}},
  };
  EXPECT_EQ(treeText(pageOf({"main"}, program)),
            (Lines{"0 MAIN", "1 W", "2 X", "2 X", "2 Y (F)", "1 W -> 1"}));
}

TEST(PageDataTest, TheCommandLineIsQuotedAsAShellTakesIt) {
  EXPECT_EQ(commandLineText({"main", "-EF", "--dir=../src", "--ext=f,f90"}),
            "callmap main -EF --dir=../src --ext=f,f90");
  EXPECT_EQ(commandLineText({"main", "--dir=my src", "--dir=it's", "", "a<b>&\"c"}),
            "callmap main '--dir=my src' '--dir=it'\\''s' '' 'a<b>&\"c'");
}

}  // namespace
}  // namespace callmap
