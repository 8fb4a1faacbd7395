#include "chart/tree_walk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/line_writer.h"
#include "base/run_options.h"
#include "base/run_stop.h"
#include "chart/chart_file.h"
#include "chart/chart_graph.h"
#include "chart/expansion_lookup.h"
#include "graph/call_graph.h"
#include "graph/chart_blocks.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

// The margin holds a pair for every level the walk can reach and one more, and room behind
// them for the chart file to copy a line's margin in blocks of 16 bytes.
constexpr std::size_t kMarginPairs = 100;

// State of the iterative walk. Level 0 is the main program's block; the stacks hold one element
// per level.
struct TreeWalk {
  std::int32_t level = 0;
  std::array<std::int32_t, kDeepestLevel + 1> levelCursor{};  // the entry being shown at level l
  std::array<std::int32_t, kDeepestLevel + 1> levelEnd{};     // the last call at level l
  std::array<std::int32_t, kDeepestLevel + 1> levelCaller{};  // the entry under which the block of
                                                              // level l is shown; level 0: the main
                                                              // program's head
  std::int32_t currentEntry = 0;   // the entry shown last, or where a cursor moved last
  std::int32_t previousEntry = 0;  // what the re-entry rule compares with
  std::string_view functionMarker = kCallMarker;  // the marker of a function-reference line
  // The markers of a candidate line below a generic's or a binding's line.
  std::string_view candidateMarker = " (?)";
  std::string_view functionCandidateMarker = " (F?)";
  // Pair p (characters 2p - 1 and 2p) is the margin below an entry at level p - 1: the
  // vertical string while that entry's block goes on, two blanks once its last entry is shown.
  // A line at level l begins with pairs 1 to l.
  std::string margin;
  ExpansionLookup lookup;
  // --prune: per block, the chart line where its expansion began; 0 while it has none.
  std::vector<std::int64_t> expandedAt;
};

// What the walk reads and writes, as deriveTree is given it; the options it tests on every
// line are copied in.
struct WalkRecords {
  bool prune = false;           // --prune
  bool dotGraph = false;        // --dot
  bool extraSpacing = false;    // -S
  std::int32_t depthLimit = 0;  // the deepest level whose entries may expand: below -N and 50
  std::string_view verticalString;
  const CallGraph& graph;
  const ChartBlocks& blocks;
  ChartFile& chart;
  ChartGraph& chartGraph;
};

// What the walk does with an entry, decided before its line is written.
struct EntryStep {
  std::int32_t routine = 0;  // the block to descend into; 0 for a leaf
  std::int64_t seeLine = 0;  // --prune: the line that shows the leaf's calls; 0 for none
};

std::int32_t firstReference(const ChartBlocks& blocks, std::int32_t block) {
  return blocks.start[at(block)] + 1;
}

std::int32_t lastReference(const ChartBlocks& blocks, std::int32_t block) {
  return blocks.start[at(block + 1)] - 1;
}

// Writes `two`, two characters, over the margin pair below the current level's entries.
void setPair(TreeWalk& w, std::string_view two) {
  std::memcpy(w.margin.data() + 2 * at(w.level), two.data(), 2);
}

// One tree line: the chart's, and with --dot the graph's note of what it shows.
void showEntry(const WalkRecords& r, const TreeWalk& w, bool last, std::int32_t entry,
               std::int64_t seeLine) {
  const std::int32_t kind = r.blocks.entries[at(entry)].kind;
  const std::string_view marker = kind == kCandidateCallEntry        ? w.candidateMarker
                                  : kind == kCandidateReferenceEntry ? w.functionCandidateMarker
                                  : kind > kCallEntry                ? w.functionMarker
                                                                     : kCallMarker;
  writeTreeLine(r.chart, blockName(r.graph, r.blocks, entry), w.margin, w.level, last, marker,
                seeLine);
  if (r.dotGraph) noteTreeLine(r.chartGraph, r.blocks, w.levelCaller[at(w.level)], entry);
}

bool belowDepthLimit(const WalkRecords& r, const TreeWalk& w) {
  return w.level < r.depthLimit;
}

// Expansion search for an entry at the current level, before its line is written. Pruned, the
// re-entry rule is not applied and a routine is expanded once, at the line about to be
// written; later entries of it refer to that line. An entry that the depth limit keeps from
// descending leaves its routine to a later entry.
EntryStep stepFor(const WalkRecords& r, TreeWalk& w, std::int32_t entry) {
  if (!r.prune) {
    if (!belowDepthLimit(r, w)) return {};
    return {expansionRoutine(w.lookup, r.blocks, entry, w.previousEntry), 0};
  }
  const std::int32_t routine = firstExpansionRoutine(w.lookup, r.blocks, entry);
  if (routine == 0) return {};
  if (const std::int64_t line = w.expandedAt[at(routine)]; line != 0) return {0, line};
  if (!belowDepthLimit(r, w)) return {};
  w.expandedAt[at(routine)] = nextChartLine(r.chart);
  return {routine, 0};
}

// Opens block k one level down, shown under the entry at `caller`: the block's head, or a call of
// one of its ENTRY points' names. The re-entry rule will compare
// with the entry descended from. The main program's block is opened from level -1, before any
// entry.
void descend(const ChartBlocks& blocks, TreeWalk& w, std::int32_t k, std::int32_t caller) {
  ++w.level;
  w.levelCursor[at(w.level)] = firstReference(blocks, k);
  w.levelEnd[at(w.level)] = lastReference(blocks, k);
  w.levelCaller[at(w.level)] = caller;
  w.previousEntry = w.currentEntry;
  w.currentEntry = w.levelCursor[at(w.level)];
}

// Moves the cursor of the current level on by one entry, also past the end of its block.
//
// Level 0 is special in what the re-entry rule compares with. Below it, that is the entry the
// walk last descended from, kept while levels are left. Each entry of the main program's block
// instead compares with the position the walk looked at just before it: the previous entry when
// that was a leaf, else the last cursor position in its subtree. So one subtree's last descent
// never carries over to the next entry of the main block, yet a level-0 entry stays a leaf when
// its routine's first entry was the last one looked at. The charts have always been made so,
// and a change would move lines in them.
void moveOn(TreeWalk& w) {
  if (w.level == 0) w.previousEntry = w.currentEntry;
  w.currentEntry = ++w.levelCursor[at(w.level)];
}

// The walk, depth-first from the main program's block: an entry's line, then the block of the
// routine it expands into, then the next entry; a finished block leaves every level whose block
// is finished too.
void walkBlocks(const WalkRecords& r, TreeWalk& w, std::int32_t mainRoutine) {
  w.level = -1;
  descend(r.blocks, w, mainRoutine, r.blocks.start[at(mainRoutine)]);
  if (w.levelCursor[0] > w.levelEnd[0]) return;
  for (;;) {
    // The entry at the cursor; the last of its block blanks its level's pair.
    const bool last = w.levelCursor[at(w.level)] == w.levelEnd[at(w.level)];
    const EntryStep step = stepFor(r, w, w.currentEntry);
    showEntry(r, w, last, w.currentEntry, step.seeLine);
    if (last) setPair(w, "  ");

    if (step.routine != 0) {
      descend(r.blocks, w, step.routine, w.currentEntry);
    } else if (!last) {
      moveOn(w);
    } else {
      // The block is done: one spacing line, then leave every level whose block is done.
      if (r.extraSpacing && w.level > 0) writeSpacingLine(r.chart, w.margin, w.level);
      do {
        if (w.level == 0) return;
        setPair(w, r.verticalString);
        --w.level;
        moveOn(w);
      } while (w.levelCursor[at(w.level)] > w.levelEnd[at(w.level)]);
    }
  }
}

}  // namespace

void deriveTree(LineOutput& console, const RunOptions& o, const CallGraph& graph,
                const ChartBlocks& blocks, std::string_view rootName, ChartFile& chart,
                ChartGraph& chartGraph) {
  writeFree(console, {});
  writeFree(console, {"Deriving TREE structure"});

  TreeWalk w;
  w.functionMarker = !o.includeFunctions ? kCallMarker : o.capitals ? " (F)" : " (f)";
  w.functionCandidateMarker = o.capitals ? " (F?)" : " (f?)";

  // The chart is still untouched when the main program is not found.
  const std::int32_t mainRoutine = rootBlock(graph, blocks, rootName);
  if (mainRoutine == 0) stopProgramNotInList();
  if (o.prune) {
    w.expandedAt.assign(at(blocks.count) + 1, 0);
    w.expandedAt[at(mainRoutine)] = kMainProgramLine;
  }

  writeHeader(chart, o.maxSublevels);
  for (std::size_t i = 0; i < kMarginPairs; ++i) w.margin += o.verticalString;
  w.lookup = buildExpansionLookup(blocks, graph.names.size());
  if (o.dotGraph) startChartGraph(chartGraph, blocks, graph.names.size(), mainRoutine);
  const std::int32_t depthLimit = std::min(o.maxSublevels, kDeepestLevel);
  walkBlocks({o.prune, o.dotGraph, o.extraSpacing, depthLimit, o.verticalString, graph, blocks,
              chart, chartGraph},
             w, mainRoutine);
  closeChart(chart);
}

}  // namespace callmap
