#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include "base/text_field.h"
#include "chart/chart_file.h"
#include "chart/tree_walk.h"
#include "discovery/program_name.h"
#include "driver/run_context.h"
#include "graph/graph_builder.h"
#include "scanner/name_list.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

// The walk and the chart lines of MAIN -> A and four routines that each call the other three,
// with -N9 (88,573 tree lines), with state.range(0) routines declared in all: the others, without
// references, stand in front of them in the index. The cost per line must not depend on it.
void BM_TreeWalk(benchmark::State& state) {
  testing::TempDir dir;
  testing::PhaseRun run(dir.path, {"main", "-EF", "-N9"});
  RunContext& ctx = run.ctx;
  ctx.programNames = programNamesOf(ctx.options);
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  const std::vector<std::string> cycle = {"A", "B", "C", "D"};
  for (std::int64_t k = 5; k < state.range(0); ++k) {
    addDeclaration(ctx.names, ctx.routines, "F" + std::to_string(k), kSubroutineEntry);
  }
  addDeclaration(ctx.names, ctx.routines, "MAIN", kProgramEntry);
  addReference(ctx.names, ctx.routines, "A", kCallEntry);
  for (const std::string& name : cycle) {
    addDeclaration(ctx.names, ctx.routines, name, kSubroutineEntry);
    for (const std::string& callee : cycle) {
      if (callee != name) addReference(ctx.names, ctx.routines, callee, kCallEntry);
    }
  }
  closeIndex(ctx.names, ctx.routines);
  const CallGraph graph = buildCallGraph(ctx.sites, ctx.names, ctx.routines, {}, "MAIN", false, {});
  for (auto _ : state) {
    openChart(ctx.chart, ctx.options, ctx.workDir, "MAIN", ctx.programNames.chartHeading);
    deriveTree(ctx.console, ctx.options, graph, graph.blocks, "MAIN", ctx.chart, ctx.chartGraph);
    ctx.console.bytes.clear();
  }
  struct stat st;
  ::stat((dir.path / "MAIN.TRE").c_str(), &st);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * st.st_size);
}
BENCHMARK(BM_TreeWalk)->Arg(20)->Arg(1980)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace callmap
