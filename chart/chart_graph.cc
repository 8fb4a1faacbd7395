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

void startChartGraph(ChartGraph& graph, const std::vector<std::int32_t>& nameOf,
                     const std::vector<std::int32_t>& entryNames, const RoutineIndex& routines,
                     std::int32_t mainDeclaration) {
  const std::size_t size = nameOf.size();
  graph = ChartGraph{};
  graph.nameOf = nameOf;
  graph.declared.assign(size, 0);
  graph.isNode.assign(size, 0);
  graph.noted.assign(size, 0);

  for (std::int32_t k = 1; k <= routines.routineCount; ++k) {
    graph.declared[at(graph.nameOf[at(routines.decl[at(k)])])] = 1;
  }
  for (const std::int32_t name : entryNames) graph.declared[at(name)] = 1;

  graph.mainProgram = graph.nameOf[at(mainDeclaration)];
  addNode(graph, graph.mainProgram);
}

void noteFirstShowing(ChartGraph& graph, std::int32_t callerDeclaration, std::int32_t entry) {
  graph.noted[at(entry)] = 1;
  const std::int32_t caller = graph.nameOf[at(callerDeclaration)];
  const std::int32_t callee = graph.nameOf[at(entry)];
  addNode(graph, callee);
  // Two routines of one name can hold entries of the same pair; the first one shown counts.
  const std::uint64_t pair =
      static_cast<std::uint64_t>(caller) << 32 | static_cast<std::uint32_t>(callee);
  if (graph.pairs.insert(pair).second) graph.edges.push_back({caller, entry});
}

}  // namespace callmap
