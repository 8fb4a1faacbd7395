#include "chart/tree_walk.h"

#include <array>
#include <cstdint>
#include <cstring>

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
  std::array<std::int32_t, kLevelStack + 1> levelCaller{};  // the declaration whose block is shown
                                                            // at level l; level 0: the main program
  std::int32_t currentEntry = 0;   // the entry shown last, or where a cursor moved last
  std::int32_t previousEntry = 0;  // what the re-entry rule compares with
  std::string_view functionMarker = kCallMarker;  // the marker of a function-reference line
  ExpansionLookup lookup;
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
void showEntry(RunContext& ctx, const TreeWalk& w, bool last, std::int32_t entry) {
  const std::string_view marker =
      ctx.names.kinds[at(entry)] > kCallEntry ? w.functionMarker : kCallMarker;
  writeTreeLine(ctx, w.level, last, entry, marker);
  if (ctx.options.dotGraph) noteTreeLine(ctx.graph, w.levelCaller[at(w.level)], entry);
}

// Expansion search for the entry just shown at the current level: the routine to descend
// into, or 0 for a leaf.
std::int32_t expansionFor(const RunContext& ctx, const TreeWalk& w, std::int32_t entry) {
  if (w.level >= ctx.options.maxSublevels || at(w.level) >= kLevelStack) return 0;
  return expansionRoutine(w.lookup, ctx.routines, entry, w.previousEntry);
}

// Step 6: one level down, into routine r's block.
void descend(const RunContext& ctx, TreeWalk& w, std::int32_t r) {
  ++w.level;
  w.levelCursor[at(w.level)] = firstReference(ctx, r);
  w.levelEnd[at(w.level)] = lastReference(ctx, r);
  w.levelCaller[at(w.level)] = ctx.routines.decl[at(r)];
  w.previousEntry = w.currentEntry;
  w.currentEntry = w.levelCursor[at(w.level)];
}

// Step 7: shows the blocks below a level-0 entry until the walk is back at level 0.
void innerWalk(RunContext& ctx, TreeWalk& w) {
  const std::string& vertical = ctx.options.verticalString;
  for (;;) {
    // 7.1 The entry at the cursor; the last of its block blanks its level's pair.
    const bool last = w.levelCursor[at(w.level)] == w.levelEnd[at(w.level)];
    showEntry(ctx, w, last, w.currentEntry);
    if (last) setPair(ctx, w.level + 1, "  ");

    // 7.2 Expand it if a routine qualifies.
    if (const std::int32_t r = expansionFor(ctx, w, w.currentEntry); r != 0) {
      descend(ctx, w, r);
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

  // 4. Header.
  writeHeader(ctx);
  w.level = 0;
  w.currentEntry = 0;
  w.lookup = buildExpansionLookup(ctx.names, ctx.routines);
  w.levelCaller[0] = ctx.routines.decl[at(w.mainRoutine)];
  if (o.dotGraph) startCallGraph(ctx.graph, w.lookup.nameOf, ctx.routines, w.levelCaller[0]);

  // 5. Main loop over the main program's block.
  const std::int32_t lastK = lastReference(ctx, w.mainRoutine);
  for (std::int32_t k = firstReference(ctx, w.mainRoutine); k <= lastK; ++k) {
    w.previousEntry = w.currentEntry;
    w.currentEntry = k;
    const bool last = k == lastK;
    showEntry(ctx, w, last, k);
    if (last) setPair(ctx, 1, "  ");
    if (const std::int32_t r = expansionFor(ctx, w, k); r != 0) {
      descend(ctx, w, r);
      innerWalk(ctx, w);
    }
  }

  // 8. Close.
  closeChart(ctx);
}

}  // namespace callmap
