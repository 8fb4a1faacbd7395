#include "chart/expansion_lookup.h"

namespace callmap {

ExpansionLookup buildExpansionLookup(const ChartBlocks& blocks, std::size_t nameCount) {
  ExpansionLookup lookup;
  lookup.candidates.assign(nameCount, {0, 0});
  const auto note = [&lookup](std::int32_t name, std::int32_t k) {
    auto& found = lookup.candidates[at(name)];
    if (found[0] == k) return;  // a block counts once, however many of its names match
    if (found[0] == 0) {
      found[0] = k;
    } else if (found[1] == 0) {
      found[1] = k;
    }
  };
  // An entry point's name expands into the block of the routine that holds it, in the place of
  // that block.
  std::size_t e = 0;
  const std::vector<BlockEntryPoint>& entries = blocks.entryPoints;
  for (std::int32_t k = 1; k <= blocks.count; ++k) {
    const std::int32_t head = blocks.start[at(k)];
    const bool expands = head + 1 < blocks.start[at(k + 1)];
    if (expands) note(blocks.entries[at(head)].name, k);
    for (; e < entries.size() && entries[e].block == k; ++e) {
      if (expands) note(entries[e].name, k);
    }
  }
  return lookup;
}

}  // namespace callmap
