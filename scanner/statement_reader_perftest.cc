#include <benchmark/benchmark.h>

#include "driver/run_context.h"
#include "scanner/statement_reader.h"
#include "tests/perftest_samples.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

// Statement assembly alone: lines read, comments skipped, continuation lines joined, each
// statement brought into its normal form; nothing is recognised.
void BM_NextStatement(benchmark::State& state) {
  testing::TempDir dir;
  const std::string text = testing::sourceText(perftest::sampleLines(20000));
  dir.write("A.FOR", text);
  testing::PhaseRun run(dir.path, {"main", "-EF"});
  std::int64_t statements = 0;
  for (auto _ : state) {
    beginFile(scanOf(run.ctx), "A.FOR");
    while (nextStatement(run.ctx.reading, run.ctx.console)) ++statements;
    endFile(scanOf(run.ctx));
    run.ctx.console.bytes.clear();
  }
  state.SetItemsProcessed(statements);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NextStatement);

}  // namespace
}  // namespace callmap
