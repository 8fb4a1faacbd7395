#include <benchmark/benchmark.h>

#include "driver/run_context.h"
#include "scanner/function_names.h"
#include "tests/perftest_samples.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

// The function pre-pass over one file of the sample lines with a FUNCTION declaration now and
// then: most lines are passed over in the read buffer.
void BM_FunctionPrePass(benchmark::State& state) {
  testing::TempDir dir;
  std::vector<std::string> lines = perftest::sampleLines(20000);
  for (std::size_t i = 0; i < lines.size(); i += 1000) {
    lines[i] = "      REAL FUNCTION AREA" + std::to_string(i / 1000) + "(X, N)";
  }
  const std::string text = testing::sourceText(lines);
  dir.write("A.FOR", text);
  testing::PhaseRun run(dir.path, {"main", "-EF", "-F"});
  run.ctx.sources.fileNames = {"A.FOR"};
  for (auto _ : state) {
    listFunctionNames(scanOf(run.ctx));
    run.ctx.console.bytes.clear();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FunctionPrePass);

}  // namespace
}  // namespace callmap
