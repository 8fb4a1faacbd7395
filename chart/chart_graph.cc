#include "chart/chart_graph.h"

#include <algorithm>

#include "scanner/name_list.h"

namespace callmap {
namespace {

std::size_t slotOf(const std::vector<std::int32_t>& slots, std::int32_t caller,
                   std::int32_t callee) {
  const std::uint64_t pair = static_cast<std::uint64_t>(static_cast<std::uint32_t>(caller)) << 32 |
                             static_cast<std::uint32_t>(callee);
  return static_cast<std::size_t>((pair * 0x9E3779B97F4A7C15u) >> 32) & (slots.size() - 1);
}

// Adds the pair as an edge with `kind` unless it is one already.
void addEdge(ChartGraph& graph, std::int32_t caller, std::int32_t callee, std::int32_t kind) {
  std::vector<std::int32_t>& slots = graph.edgeSlots;
  if ((graph.edges.size() + 1) * 2 > slots.size()) {
    slots.assign(std::max<std::size_t>(slots.size() * 2, 1024), -1);
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
      std::size_t slot = slotOf(slots, graph.edges[e].caller, graph.edges[e].callee);
      while (slots[slot] >= 0) slot = (slot + 1) & (slots.size() - 1);
      slots[slot] = static_cast<std::int32_t>(e);
    }
  }
  std::size_t slot = slotOf(slots, caller, callee);
  for (; slots[slot] >= 0; slot = (slot + 1) & (slots.size() - 1)) {
    const ChartGraphEdge& edge = graph.edges[at(slots[slot])];
    if (edge.caller == caller && edge.callee == callee) return;
  }
  slots[slot] = static_cast<std::int32_t>(graph.edges.size());
  graph.edges.push_back({caller, callee, kind});
}

void addNode(ChartGraph& graph, std::int32_t name) {
  if (graph.isNode[at(name)] != 0) return;
  graph.isNode[at(name)] = 1;
  graph.nodes.push_back(name);
}

}  // namespace

void startChartGraph(ChartGraph& graph, const ChartBlocks& blocks, std::size_t nameCount,
                     std::int32_t mainBlock) {
  graph = ChartGraph{};
  graph.declared.assign(nameCount, 0);
  graph.isNode.assign(nameCount, 0);
  graph.noted.assign(blocks.entries.size(), 0);
  // An edge is first shown by some entry of the blocks: room for them all, not twice as many.
  graph.edges.reserve(blocks.entries.size());

  for (std::int32_t k = 1; k <= blocks.count; ++k) {
    graph.declared[at(blocks.entries[at(blocks.start[at(k)])].name)] = 1;
  }
  for (const BlockEntryPoint& e : blocks.entryPoints) graph.declared[at(e.name)] = 1;

  graph.mainProgram = blocks.entries[at(blocks.start[at(mainBlock)])].name;
  addNode(graph, graph.mainProgram);
}

void noteFirstShowing(ChartGraph& graph, const ChartBlocks& blocks, std::int32_t callerEntry,
                      std::int32_t entry) {
  graph.noted[at(entry)] = 1;
  const std::int32_t caller = blocks.entries[at(callerEntry)].name;
  const BlockEntry& callee = blocks.entries[at(entry)];
  addNode(graph, callee.name);
  // Two blocks of one name can hold calls of the same pair; the first one shown counts.
  addEdge(graph, caller, callee.name, callee.kind);
}

}  // namespace callmap
