// The graph of the chart (--dot): what the chart shows, with nothing repeated.
//
// It is gathered during the walk that writes the chart, so the depth limit, the re-entry rule
// and --prune shape both alike. A node is a name that the chart shows: the main program, and
// every name on a tree line. An edge is a distinct caller-callee pair of names: the name on a
// tree line and the name under which the block of that level is shown. Both keep the order in
// which they first appear in the chart.
//
// Each tree line shows one call of the chart's blocks, and a call always shows the same pair,
// so a line whose call was shown before costs one look-up and nothing more: however often the
// chart repeats a subtree, the graph never holds more than one element per call.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/call_graph.h"

namespace callmap {

struct ChartGraphEdge {
  std::int32_t caller = 0;  // a name of the call graph
  std::int32_t callee = 0;
  std::int32_t kind = 0;  // the EntryKind of the call first shown with this pair
};

struct ChartGraph {
  std::vector<std::uint8_t> declared;  // per name: some block's head or ENTRY point has it
  std::vector<std::uint8_t> isNode;    // per name: the name is a node
  std::vector<std::uint8_t> noted;     // per block position: a call whose line was noted
  std::int32_t mainProgram = 0;        // the main program's name
  std::vector<std::int32_t> nodes;     // names, in the order of their first appearance
  std::vector<ChartGraphEdge> edges;   // pairs, in the order of their first appearance
  // The edges found by their pair: open addressing, an edge's number or -1 in a free slot, at
  // most half of them taken.
  std::vector<std::int32_t> edgeSlots;
};

// Sets up an empty graph of the `nameCount` names of a call graph, holding the main program,
// the head of block `mainBlock` of `blocks`, as its first node.
void startChartGraph(ChartGraph& graph, const ChartBlocks& blocks, std::size_t nameCount,
                     std::int32_t mainBlock);

// The first tree line that shows call `entry` of `blocks`, within the block shown under the
// entry at `callerEntry` (a block's head, or the call that was expanded: an ENTRY point's name
// shows its routine's block).
void noteFirstShowing(ChartGraph& graph, const ChartBlocks& blocks, std::int32_t callerEntry,
                      std::int32_t entry);

// A tree line shows `entry` within the block shown under the entry at `callerEntry`.
inline void noteTreeLine(ChartGraph& graph, const ChartBlocks& blocks, std::int32_t callerEntry,
                         std::int32_t entry) {
  if (graph.noted[static_cast<std::size_t>(entry)] == 0) {
    noteFirstShowing(graph, blocks, callerEntry, entry);
  }
}

}  // namespace callmap
