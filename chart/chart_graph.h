// The graph of the chart (--dot): what the chart shows, with nothing repeated.
//
// It is gathered during the walk that writes the chart, so the depth limit, the re-entry rule
// and --prune shape both alike. A node is a routine name that the chart shows: the main
// program, and every name on a tree line. An edge is a distinct caller-callee pair of names:
// the name on a tree line and the routine whose block is shown at that level. Both keep the
// order in which they first appear in the chart.
//
// Each tree line shows one reference entry of the NameList, and an entry always shows the same
// pair, so a line whose entry was shown before costs one look-up and nothing more: however
// often the chart repeats a subtree, the graph never holds more than one element per NameList
// entry.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace callmap {

struct RoutineIndex;

struct ChartGraphEdge {
  std::int32_t caller = 0;  // the name's first NameList position
  std::int32_t entry = 0;   // the reference entry first shown with this pair
};

struct ChartGraph {
  // Per NameList position (element 0 unused):
  std::vector<std::int32_t> nameOf;         // the first position holding the same name
  std::vector<std::uint8_t> declared;       // at a name's first position: some source declares it
  std::vector<std::uint8_t> isNode;         // at a name's first position: the name is a node
  std::vector<std::uint8_t> noted;          // a reference entry whose line has been noted
  std::int32_t mainProgram = 0;             // the main program's name (its first position)
  std::vector<std::int32_t> nodes;          // names, in the order of their first appearance
  std::vector<ChartGraphEdge> edges;        // pairs, in the order of their first appearance
  std::unordered_set<std::uint64_t> pairs;  // the pairs of `edges`, as caller << 32 | callee
};

// Sets up an empty graph holding the main program, the routine whose declaration is at
// `mainDeclaration`, as its first node. `nameOf` gives each NameList position the first
// position of its name, as the walk's expansion lookup holds it; `entryNames` are the names
// (first positions) of ENTRY points, which count as declared.
void startChartGraph(ChartGraph& graph, const std::vector<std::int32_t>& nameOf,
                     const std::vector<std::int32_t>& entryNames, const RoutineIndex& routines,
                     std::int32_t mainDeclaration);

// The first tree line that shows reference entry `entry`, within the block shown under the
// name at NameList position `callerDeclaration` (a routine's declaration, or the entry that
// was expanded: an ENTRY point's name shows its routine's block).
void noteFirstShowing(ChartGraph& graph, std::int32_t callerDeclaration, std::int32_t entry);

// A tree line shows `entry` within the block of the routine declared at `callerDeclaration`.
inline void noteTreeLine(ChartGraph& graph, std::int32_t callerDeclaration, std::int32_t entry) {
  if (graph.noted[static_cast<std::size_t>(entry)] == 0) {
    noteFirstShowing(graph, callerDeclaration, entry);
  }
}

}  // namespace callmap
