#include "chart/tree_walk.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "chart/call_graph.h"
#include "chart/chart_file.h"
#include "chart/expansion_lookup.h"
#include "driver/run_context.h"

namespace callmap {
namespace {

// The deepest level the walk can reach: -N takes one digit, the default is 50.
constexpr std::size_t kLevelStack = 50;

// State of the iterative walk. Level 0 is the main program's block, held by the main loop;
// the stacks hold levels 1 to 50 (element 0 unused).
struct TreeWalk {
  std::int32_t mainRoutine = 0;
  std::int32_t level = 0;
  std::array<std::int32_t, kLevelStack + 1> levelCursor{};  // the entry being shown at level l
  std::array<std::int32_t, kLevelStack + 1> levelEnd{};     // the last reference entry at level l
  std::array<std::int32_t, kLevelStack + 1> levelCaller{};  // the name whose block is shown at
                                                            // level l; level 0: the main program
  std::int32_t currentEntry = 0;   // the entry shown last, or where a cursor moved last
  std::int32_t previousEntry = 0;  // what the re-entry rule compares with
  std::string_view functionMarker = kCallMarker;  // the marker of a function-reference line
  ExpansionLookup lookup;
  // --prune: per routine, the chart line where its expansion began; 0 while it has none.
  std::vector<std::int64_t> expandedAt;
};

// What the walk does with an entry, decided before its line is written.
struct EntryStep {
  std::int32_t routine = 0;  // the routine to descend into; 0 for a leaf
  std::int64_t seeLine = 0;  // --prune: the line that shows the leaf's calls; 0 for none
};

std::int32_t firstReference(const RunContext& ctx, std::int32_t routine) {
  return ctx.routines.decl[at(routine)] + 1;
}

std::int32_t lastReference(const RunContext& ctx, std::int32_t routine) {
  return ctx.routines.decl[at(routine + 1)] - 1;
}

// Pair p of the indentation string (characters 2p - 1 and 2p) is the margin of level p - 1.
// `two` is two characters: they are written over the pair in place.
void setPair(RunContext& ctx, std::int32_t pair, std::string_view two) {
  std::memcpy(ctx.options.indentString.data() + 2 * at(pair - 1), two.data(), 2);
}

// The first routine, in index order, whose declaration carries the program's name, whatever
// its kind; 0 when there is none.
std::int32_t findMainRoutine(const RunContext& ctx) {
  for (std::int32_t k = 1; k <= ctx.routines.routineCount; ++k) {
    if (fieldsEqual(nameAt(ctx.names, ctx.routines.decl[at(k)]), ctx.mainProgramName)) return k;
  }
  return 0;
}

// One tree line: the chart's, and with --dot the graph's note of what it shows.
void showEntry(RunContext& ctx, const TreeWalk& w, bool last, std::int32_t entry,
               std::int64_t seeLine) {
  const std::string_view marker =
      ctx.names.kinds[at(entry)] > kCallEntry ? w.functionMarker : kCallMarker;
  writeTreeLine(ctx, w.level, last, entry, marker, seeLine);
  if (ctx.options.dotGraph) noteTreeLine(ctx.graph, w.levelCaller[at(w.level)], entry);
}

bool belowDepthLimit(const RunContext& ctx, const TreeWalk& w) {
  return w.level < ctx.options.maxSublevels && at(w.level) < kLevelStack;
}

// Expansion search for an entry at the current level, before its line is written. Pruned, the
// re-entry rule is not applied and a routine is expanded once, at the line about to be
// written; later entries of it refer to that line. An entry that the depth limit keeps from
// descending leaves its routine to a later entry.
EntryStep stepFor(const RunContext& ctx, TreeWalk& w, std::int32_t entry) {
  if (!ctx.options.prune) {
    if (!belowDepthLimit(ctx, w)) return {};
    return {expansionRoutine(w.lookup, ctx.routines, entry, w.previousEntry), 0};
  }
  const std::int32_t r = firstExpansionRoutine(w.lookup, entry);
  if (r == 0) return {};
  if (const std::int64_t line = w.expandedAt[at(r)]; line != 0) return {0, line};
  if (!belowDepthLimit(ctx, w)) return {};
  w.expandedAt[at(r)] = nextChartLine(ctx.chart);
  return {r, 0};
}

// Step 6: one level down, into routine r's block, shown under the name of `entry`: the
// routine's own, or one of its ENTRY points'.
void descend(const RunContext& ctx, TreeWalk& w, std::int32_t r, std::int32_t entry) {
  ++w.level;
  w.levelCursor[at(w.level)] = firstReference(ctx, r);
  w.levelEnd[at(w.level)] = lastReference(ctx, r);
  w.levelCaller[at(w.level)] = entry;
  w.previousEntry = w.currentEntry;
  w.currentEntry = w.levelCursor[at(w.level)];
}

// Step 7: shows the blocks below a level-0 entry until the walk is back at level 0.
void innerWalk(RunContext& ctx, TreeWalk& w) {
  const std::string& vertical = ctx.options.verticalString;
  for (;;) {
    // 7.1 The entry at the cursor; the last of its block blanks its level's pair.
    const bool last = w.levelCursor[at(w.level)] == w.levelEnd[at(w.level)];
    const EntryStep step = stepFor(ctx, w, w.currentEntry);
    showEntry(ctx, w, last, w.currentEntry, step.seeLine);
    if (last) setPair(ctx, w.level + 1, "  ");

    // 7.2 Expand it if a routine qualifies.
    if (step.routine != 0) {
      descend(ctx, w, step.routine, w.currentEntry);
      continue;
    }

    // 7.3 The next entry of the same block.
    if (!last) {
      w.currentEntry = ++w.levelCursor[at(w.level)];
      continue;
    }

    // 7.4 The block is done: one spacing line, then leave every level whose block is done.
    if (ctx.options.extraSpacing) writeSpacingLine(ctx, w.level);
    for (;;) {
      setPair(ctx, w.level + 1, vertical);
      --w.level;
      if (w.level == 0) return;
      // The cursor moves on also when it passes the block's end.
      w.currentEntry = ++w.levelCursor[at(w.level)];
      if (w.levelCursor[at(w.level)] <= w.levelEnd[at(w.level)]) break;
    }
  }
}

}  // namespace

void deriveTree(RunContext& ctx) {
  const RunOptions& o = ctx.options;

  // 1. Console heading.
  writeFree(ctx.console, {});
  writeFree(ctx.console, {"Deriving TREE structure"});

  // 2. The marker of function-reference lines.
  TreeWalk w;
  w.functionMarker = !o.includeFunctions ? kCallMarker : o.capitals ? " (F)" : " (f)";

  // 3. Main-program lookup; the chart is still untouched when it fails.
  w.mainRoutine = findMainRoutine(ctx);
  if (w.mainRoutine == 0) stop(ctx, "Program not in list (did you use capitals/lower case?)");
  if (o.prune) {
    w.expandedAt.assign(at(ctx.routines.routineCount) + 1, 0);
    w.expandedAt[at(w.mainRoutine)] = kMainProgramLine;
  }

  // 4. Header.
  writeHeader(ctx);
  w.level = 0;
  w.currentEntry = 0;
  w.lookup = buildExpansionLookup(ctx.names, ctx.routines);
  w.levelCaller[0] = ctx.routines.decl[at(w.mainRoutine)];
  if (o.dotGraph) {
    startCallGraph(ctx.graph, w.lookup.nameOf, w.lookup.entryNames, ctx.routines, w.levelCaller[0]);
  }

  // 5. Main loop over the main program's block.
  const std::int32_t lastK = lastReference(ctx, w.mainRoutine);
  for (std::int32_t k = firstReference(ctx, w.mainRoutine); k <= lastK; ++k) {
    w.previousEntry = w.currentEntry;
    w.currentEntry = k;
    const bool last = k == lastK;
    const EntryStep step = stepFor(ctx, w, k);
    showEntry(ctx, w, last, k, step.seeLine);
    if (last) setPair(ctx, 1, "  ");
    if (step.routine != 0) {
      descend(ctx, w, step.routine, k);
      innerWalk(ctx, w);
    }
  }

  // 8. Close.
  closeChart(ctx);
}

}  // namespace callmap
