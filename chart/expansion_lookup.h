// Which block a call of the chart's blocks expands into during the tree walk.
//
// The walk expands a call into the first block, in block order, whose head carries the call's
// name, which holds a call, and whose first call is not the entry the walk last descended from.
// As first calls are distinct positions, at most one block of a name fails the last test, so
// the first two blocks of the name that hold a call decide it: the first of them whose first
// call is not that entry. They are found once per name before the walk, so a shown line costs
// the same however many blocks there are. An ENTRY point's name counts as a head of the block of
// the routine that holds it, at that block's place.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graph/call_graph.h"
#include "scanner/name_list.h"

namespace callmap {

struct ExpansionLookup {
  // candidates[n], for name n of the graph: the first two blocks of the name that hold a call,
  // in block order; 0 where there is none.
  std::vector<std::array<std::int32_t, 2>> candidates;
};

// Built from the blocks the chart shows, over the `nameCount` names of their graph.
ExpansionLookup buildExpansionLookup(const ChartBlocks& blocks, std::size_t nameCount);

// The block that call `entry` expands into when the walk last descended from `previousEntry`,
// or 0 when the entry is a leaf. The depth limit is the walk's own test.
inline std::int32_t expansionRoutine(const ExpansionLookup& lookup, const ChartBlocks& blocks,
                                     std::int32_t entry, std::int32_t previousEntry) {
  const auto& [first, second] = lookup.candidates[at(blocks.entries[at(entry)].name)];
  if (first != 0 && blocks.start[at(first)] + 1 != previousEntry) {
    return first;
  }
  return second;  // its first call differs from the first one's, so from previousEntry
}

// The block that call `entry` expands into when the re-entry rule is not applied (--prune): the
// first of its name that holds a call, or 0 when there is none.
inline std::int32_t firstExpansionRoutine(const ExpansionLookup& lookup, const ChartBlocks& blocks,
                                          std::int32_t entry) {
  return lookup.candidates[at(blocks.entries[at(entry)].name)][0];
}

}  // namespace callmap
