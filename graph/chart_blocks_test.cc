#include "graph/chart_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/graph_builder.h"
#include "tests/chart_tables.h"

namespace callmap {
namespace {

using testing::fn;
using testing::Routine;

// Each block as one line: its head and kind, then each call with its kind, as "NAME/kind";
// then the ENTRY points as "entry NAME -> block".
std::vector<std::string> blockLines(const CallGraph& graph, const ChartBlocks& blocks) {
  std::vector<std::string> lines;
  for (std::int32_t k = 1; k <= blocks.count; ++k) {
    std::string line;
    for (std::int32_t p = blocks.start[at(k)]; p < blocks.start[at(k + 1)]; ++p) {
      if (!line.empty()) line += ' ';
      line += std::string(blockName(graph, blocks, p)) + '/' +
              std::to_string(blocks.entries[at(p)].kind);
    }
    lines.push_back(line);
  }
  for (const BlockEntryPoint& e : blocks.entryPoints) {
    lines.push_back("entry " + graph.names[at(e.name)].text + " -> " + std::to_string(e.block));
  }
  return lines;
}

// MAIN calls A and B; A calls B and itself (a file of the historical rules stores that) and
// references F; a second block of A calls C; B holds the ENTRY point BE, which MAIN calls.
const std::vector<Routine> kProgram = {
    {"MAIN", {"A", "B", "BE"}, kProgramEntry},
    {"A", {"B", "A", fn("F")}},
    {"A", {"C"}},
    {"B", {}},
    {"F", {"B"}, kFunctionEntry},
};

TEST(ChartBlocksTest, DerivedFromTheGraphsBlocks) {
  struct Case {
    const char* what;
    bool callers;
    std::vector<std::string> excluded;
    std::vector<std::string> lines;
  } cases[] = {
      {"the graph's own: the NameList's blocks, ENTRY points with a called name",
       false,
       {},
       {"MAIN/1 A/3 B/3 BE/3", "A/2 B/3 A/3 F/5", "A/2 C/3", "B/2", "F/4 B/3", "entry BE -> 4"}},
      {"excluded calls left out, by wildcard and whatever the case; heads and entries stay",
       false,
       {"b*", "c"},
       {"MAIN/1 A/3", "A/2 A/3 F/5", "A/2", "B/2", "F/4", "entry BE -> 4"}},
      {"callers: a block per name in order of first entry, each caller once, never itself; the "
       "kind of a name declared nowhere is SUBROUTINE, no ENTRY point expands",
       true,
       {},
       {"MAIN/1", "A/2 MAIN/3", "B/2 MAIN/3 A/3 F/3", "BE/2 MAIN/3", "F/4 A/5", "C/2 A/3"}},
      {"callers, then excluded callers left out",
       true,
       {"A"},
       {"MAIN/1", "A/2 MAIN/3", "B/2 MAIN/3 F/3", "BE/2 MAIN/3", "F/4", "C/2"}},
  };
  for (const Case& c : cases) {
    RunContext ctx;
    testing::fillTables(ctx, kProgram);
    ctx.routines.entryPoints = {{"BE", 4}, {"NOBODY", 4}};
    const CallGraph graph =
        buildCallGraph(ctx.sites, ctx.names, ctx.routines, {}, "MAIN", true, c.excluded);
    ChartBlocks derived;
    const ChartBlocks& shown = shownBlocks(graph, c.callers, c.excluded, derived);
    EXPECT_EQ(blockLines(graph, shown), c.lines) << c.what;
    EXPECT_EQ(&shown == &graph.blocks, !c.callers && c.excluded.empty()) << c.what;
  }
}

}  // namespace
}  // namespace callmap
