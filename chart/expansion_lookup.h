// Which routine a reference entry expands into during the tree walk.
//
// The walk expands an entry into the first routine, in RoutineIndex order, whose declaration
// carries the entry's name, whose block is non-empty, and whose first reference entry is not
// the entry the walk last descended from. As first reference entries are distinct positions,
// at most one routine of a name fails the last test, so the first two routines of the name
// with non-empty blocks decide it: the first of them whose first reference entry is not that
// entry. They are found once per entry before the walk, so a shown line costs the same
// however many routines there are. An ENTRY point's name counts as a declaration of the
// routine that holds it, at that routine's place in the index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scanner/name_list.h"

namespace callmap {

struct ExpansionLookup {
  // nameOf[p], for NameList entry p: the first position holding the same name (trailing
  // blanks not counting), so that a name is one number for the rest of the walk.
  std::vector<std::int32_t> nameOf;
  // candidates[p], for NameList entry p: the first two routines of p's name with non-empty
  // blocks, in index order; 0 where there is none.
  std::vector<std::array<std::int32_t, 2>> candidates;
  // The first positions of the entry points' names that the NameList holds.
  std::vector<std::int32_t> entryNames;
};

// Built from the tables as they stand after the case conversion.
ExpansionLookup buildExpansionLookup(const NameList& names, const RoutineIndex& routines);

// The routine that reference entry `entry` expands into when the walk last descended from
// `previousEntry`, or 0 when the entry is a leaf. The depth limit is the walk's own test.
std::int32_t expansionRoutine(const ExpansionLookup& lookup, const RoutineIndex& routines,
                              std::int32_t entry, std::int32_t previousEntry);

// The routine that reference entry `entry` expands into when the re-entry rule is not applied
// (--prune): the first of its name with a non-empty block, or 0 when there is none.
inline std::int32_t firstExpansionRoutine(const ExpansionLookup& lookup, std::int32_t entry) {
  return lookup.candidates[at(entry)][0];
}

}  // namespace callmap
