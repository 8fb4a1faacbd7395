#include "chart/expansion_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/text_field.h"
#include "graph/graph_builder.h"
#include "tests/chart_tables.h"

namespace callmap {
namespace {

// Whether routine r carries the name: by its declaration or by one of its ENTRY points.
bool carriesName(const RunContext& ctx, std::int32_t r, std::string_view name) {
  if (fieldsEqual(nameAt(ctx.names, ctx.routines.decl[static_cast<std::size_t>(r)]), name)) {
    return true;
  }
  for (const EntryPoint& e : ctx.routines.entryPoints) {
    if (e.routine == r && e.name == name) return true;
  }
  return false;
}

// The expansion search as a plain pass over the whole RoutineIndex.
std::int32_t linearSearch(const RunContext& ctx, std::int32_t entry, std::int32_t previousEntry) {
  const auto& decl = ctx.routines.decl;
  for (std::int32_t r = 1; r <= ctx.routines.routineCount; ++r) {
    const auto at = [](std::int32_t p) { return static_cast<std::size_t>(p); };
    if (!carriesName(ctx, r, nameAt(ctx.names, entry))) continue;
    if (decl[at(r)] + 1 >= decl[at(r + 1)]) continue;
    if (decl[at(r)] + 1 == previousEntry) continue;
    return r;
  }
  return 0;
}

// Random tables over a few names, so that names repeat among declarations and ENTRY points,
// some blocks are empty, and previousEntry often is the first reference of one of them.
TEST(ExpansionLookupTest, PicksTheRoutineTheLinearPassPicks) {
  std::mt19937 random(2024);
  const char* const pool[] = {"A", "B", "C", "D"};
  for (int round = 0; round < 300; ++round) {
    std::vector<testing::Routine> tables;
    const int routineCount = 1 + static_cast<int>(random() % 8);
    for (int r = 0; r < routineCount; ++r) {
      testing::Routine routine{
          pool[random() % 4], {}, r % 3 == 0 ? kFunctionEntry : kSubroutineEntry};
      const int refs = static_cast<int>(random() % 3);
      for (int i = 0; i < refs; ++i) routine.refs.push_back(pool[random() % 4]);
      tables.push_back(routine);
    }
    RunContext ctx;
    testing::fillTables(ctx, tables);
    // ENTRY points, in the order of their routines, some of a name nothing calls.
    const char* const entries[] = {"A", "B", "C", "D", "E"};
    for (std::int32_t r = 1; r <= ctx.routines.routineCount; ++r) {
      while (random() % 3 == 0) ctx.routines.entryPoints.push_back({entries[random() % 5], r});
    }
    const CallGraph graph = buildCallGraph(ctx.sites, ctx.names, ctx.routines, {}, "A", false, {});
    const ChartBlocks& blocks = graph.blocks;
    const ExpansionLookup lookup = buildExpansionLookup(blocks, graph.names.size());
    // Each ENTRY point's name that the NameList holds is known to the blocks, by its name.
    for (const EntryPoint& e : ctx.routines.entryPoints) {
      bool held = false;
      for (std::int32_t p = 1; p <= ctx.names.nameCount; ++p)
        held |= nameAt(ctx.names, p) == e.name;
      const auto known = std::find_if(
          blocks.entryPoints.begin(), blocks.entryPoints.end(), [&](const BlockEntryPoint& b) {
            return b.block == e.routine &&
                   graph.names[static_cast<std::size_t>(b.name)].text == e.name;
          });
      ASSERT_EQ(held, known != blocks.entryPoints.end())
          << "round " << round << " entry point " << e.name;
    }
    for (std::int32_t entry = 1; entry <= ctx.names.nameCount; ++entry) {
      if (isDeclarationKind(ctx.names.kinds[static_cast<std::size_t>(entry)])) continue;
      // No entry sits at position 0, so the linear pass with it applies no re-entry rule.
      ASSERT_EQ(firstExpansionRoutine(lookup, blocks, entry), linearSearch(ctx, entry, 0))
          << "round " << round << " entry " << entry;
      for (std::int32_t previous = 0; previous <= ctx.names.nameCount; ++previous) {
        ASSERT_EQ(expansionRoutine(lookup, blocks, entry, previous),
                  linearSearch(ctx, entry, previous))
            << "round " << round << " entry " << entry << " previous " << previous;
      }
    }
  }
}

}  // namespace
}  // namespace callmap
