#include "graph/chart_blocks.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "base/text_field.h"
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

// Per name, the routines that call it, each once, in the order added; never the name itself.
struct CallerLists {
  struct Caller {
    std::int32_t name;
    std::int32_t kind;
  };
  std::vector<std::vector<Caller>> lists;
  std::unordered_set<std::uint64_t> pairs;

  void add(std::int32_t callee, std::int32_t caller, std::int32_t kind) {
    const std::uint64_t pair =
        static_cast<std::uint64_t>(callee) << 32 | static_cast<std::uint32_t>(caller);
    if (callee == caller || !pairs.insert(pair).second) return;
    lists[at(callee)].push_back({caller, kind});
  }
};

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
  CallerLists callers;
  callers.lists.resize(nameCount);
  // A call of an ENTRY point's name enters the routine holding it, so its caller is a caller of
  // that routine too: the routines the chart reaches through the entry reach back to it here.
  std::vector<std::int32_t> holderOf(nameCount, -1);
  for (const BlockEntryPoint& e : blocks.entryPoints) {
    if (static_cast<std::size_t>(e.name) >= nameCount) continue;
    holderOf[at(e.name)] = blocks.entries[at(blocks.start[at(e.block)])].name;
  }

  for (std::int32_t k = 1; k <= blocks.count; ++k) {
    const std::int32_t head = blocks.start[at(k)];
    const std::int32_t caller = blocks.entries[at(head)].name;
    if (declared[at(caller)] == 0) {
      declared[at(caller)] = 1;
      declaredKind[at(caller)] = blocks.entries[at(head)].kind;
    }
    for (std::int32_t p = head + 1; p < blocks.start[at(k + 1)]; ++p) {
      const BlockEntry& e = blocks.entries[at(p)];
      callers.add(e.name, caller, e.kind);
      if (holderOf[at(e.name)] >= 0) callers.add(holderOf[at(e.name)], caller, e.kind);
    }
  }

  BlockWriter w;
  for (std::size_t n = 0; n < nameCount; ++n) {
    w.add(static_cast<std::int32_t>(n), declaredKind[n]);
    for (const CallerLists::Caller& c : callers.lists[n]) w.add(c.name, c.kind);
  }
  return w.close();
}

std::int32_t rootBlock(const CallGraph& graph, const ChartBlocks& blocks,
                       std::string_view rootName) {
  for (std::int32_t k = 1; k <= blocks.count; ++k) {
    if (fieldsEqual(blockName(graph, blocks, blocks.start[at(k)]), rootName)) return k;
  }
  return 0;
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
