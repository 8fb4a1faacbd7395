#include "chart/chart_graph.h"

#include "scanner/name_list.h"

namespace callmap {
namespace {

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
  const std::uint64_t pair =
      static_cast<std::uint64_t>(caller) << 32 | static_cast<std::uint32_t>(callee.name);
  if (graph.pairs.insert(pair).second) graph.edges.push_back({caller, callee.name, callee.kind});
}

}  // namespace callmap
