#include "graph/chart_blocks.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "scanner/name_list.h"

namespace callmap {
namespace {

// Blocks filled entry by entry, as the scanning pass fills the NameList.
struct BlockWriter {
  ChartBlocks blocks;

  BlockWriter() {
    blocks.entries.assign(1, {});
    blocks.start.assign(1, 0);
  }

  void add(std::int32_t name, std::int32_t kind) {
    blocks.entries.push_back({name, kind});
    if (isDeclarationKind(kind)) {
      ++blocks.count;
      blocks.start.push_back(static_cast<std::int32_t>(blocks.entries.size()) - 1);
    }
  }

  ChartBlocks close() {
    blocks.start.push_back(static_cast<std::int32_t>(blocks.entries.size()));
    return std::move(blocks);
  }
};

// The number of names the graph's blocks hold: they are numbered first.
std::size_t blockNameCount(const ChartBlocks& blocks) {
  std::int32_t last = -1;
  for (std::size_t p = 1; p < blocks.entries.size(); ++p) {
    last = std::max(last, blocks.entries[p].name);
  }
  return static_cast<std::size_t>(last + 1);
}

}  // namespace

ChartBlocks withoutExcluded(const CallGraph& graph, const ChartBlocks& blocks) {
  BlockWriter w;
  w.blocks.entries.reserve(blocks.entries.size());
  for (std::size_t p = 1; p < blocks.entries.size(); ++p) {
    const BlockEntry& e = blocks.entries[p];
    if (!isDeclarationKind(e.kind) && graph.names[at(e.name)].excluded) continue;
    w.add(e.name, e.kind);
  }
  // Every head stays, so the blocks keep their numbers and their ENTRY points.
  w.blocks.entryPoints = blocks.entryPoints;
  return w.close();
}

ChartBlocks callersBlocks(const CallGraph& graph) {
  const ChartBlocks& blocks = graph.blocks;
  const std::size_t nameCount = blockNameCount(blocks);
  std::vector<std::int32_t> declaredKind(nameCount, kSubroutineEntry);
  std::vector<std::uint8_t> declared(nameCount, 0);
  struct Caller {
    std::int32_t name;
    std::int32_t kind;
  };
  std::vector<std::vector<Caller>> callers(nameCount);
  std::unordered_set<std::uint64_t> pairs;
  for (std::int32_t k = 1; k <= blocks.count; ++k) {
    const std::int32_t head = blocks.start[at(k)];
    const std::int32_t caller = blocks.entries[at(head)].name;
    if (declared[at(caller)] == 0) {
      declared[at(caller)] = 1;
      declaredKind[at(caller)] = blocks.entries[at(head)].kind;
    }
    for (std::int32_t p = head + 1; p < blocks.start[at(k + 1)]; ++p) {
      const BlockEntry& e = blocks.entries[at(p)];
      const std::uint64_t pair =
          static_cast<std::uint64_t>(e.name) << 32 | static_cast<std::uint32_t>(caller);
      if (e.name == caller || !pairs.insert(pair).second) continue;
      callers[at(e.name)].push_back({caller, e.kind});
    }
  }

  BlockWriter w;
  for (std::size_t n = 0; n < nameCount; ++n) {
    w.add(static_cast<std::int32_t>(n), declaredKind[n]);
    for (const Caller& c : callers[n]) w.add(c.name, c.kind);
  }
  return w.close();
}

const ChartBlocks& shownBlocks(const CallGraph& graph, bool callers,
                               const std::vector<std::string>& excluded, ChartBlocks& derived) {
  const ChartBlocks* shown = &graph.blocks;
  if (callers) {
    derived = callersBlocks(graph);
    shown = &derived;
  }
  if (!excluded.empty()) {
    derived = withoutExcluded(graph, *shown);
    shown = &derived;
  }
  return *shown;
}

}  // namespace callmap
