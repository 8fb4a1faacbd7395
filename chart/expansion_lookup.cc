#include "chart/expansion_lookup.h"

#include <string_view>
#include <unordered_map>

#include "base/text_field.h"

namespace callmap {
namespace {}  // namespace

ExpansionLookup buildExpansionLookup(const NameList& names, const RoutineIndex& routines) {
  const std::size_t size = at(names.nameCount) + 1;
  ExpansionLookup lookup;

  // Names compare with their trailing blanks left out.
  lookup.nameOf.assign(size, 0);
  std::unordered_map<std::string_view, std::int32_t> firstPosition;
  for (std::int32_t p = 1; p <= names.nameCount; ++p) {
    const auto it = firstPosition.try_emplace(nameAt(names, p), p).first;
    lookup.nameOf[at(p)] = it->second;
  }

  // Per name (its first position), the first two routines with non-empty blocks. An entry
  // point's name expands into the routine that holds it, in the place of that routine.
  std::vector<std::array<std::int32_t, 2>> byName(size, {0, 0});
  const auto note = [&byName](std::int32_t name, std::int32_t r) {
    auto& found = byName[at(name)];
    if (found[0] == r) return;  // a routine counts once, however many of its names match
    if (found[0] == 0) {
      found[0] = r;
    } else if (found[1] == 0) {
      found[1] = r;
    }
  };
  std::size_t e = 0;
  const std::vector<EntryPoint>& entries = routines.entryPoints;
  for (std::int32_t r = 1; r <= routines.routineCount; ++r) {
    const std::int32_t decl = routines.decl[at(r)];
    const bool expands = decl + 1 < routines.decl[at(r + 1)];  // an empty block never expands
    if (expands) note(lookup.nameOf[at(decl)], r);
    for (; e < entries.size() && entries[e].routine == r; ++e) {
      const auto it = firstPosition.find(entries[e].name);
      if (it == firstPosition.end()) continue;  // a name that nothing calls
      lookup.entryNames.push_back(it->second);
      if (expands) note(it->second, r);
    }
  }

  lookup.candidates.assign(size, {0, 0});
  for (std::int32_t p = 1; p <= names.nameCount; ++p) {
    if (!isDeclarationKind(names.kinds[at(p)])) {
      lookup.candidates[at(p)] = byName[at(lookup.nameOf[at(p)])];
    }
  }
  return lookup;
}

std::int32_t expansionRoutine(const ExpansionLookup& lookup, const RoutineIndex& routines,
                              std::int32_t entry, std::int32_t previousEntry) {
  const auto& [first, second] = lookup.candidates[at(entry)];
  if (first != 0 && routines.decl[at(first)] + 1 != previousEntry) return first;
  return second;  // its first reference entry differs from the first one's, so from previousEntry
}

}  // namespace callmap
