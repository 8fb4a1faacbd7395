/*
 * Measures the throughput of the free-form scan on a generated file written before the timed loop.
 * Each pass opens the file, pulls statements until none is left, closes it and resets names and
 * console. The benchmarks share this loop and differ only in whether statements are examined and
 * whether FUNCTION names are loaded first.
 */
#include <benchmark/benchmark.h>

#include "driver/run_context.h"
#include "scanner/function_search.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/statement_reader.h"
#include "tests/perftest_samples.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

// The free-form scan of one file: lines read, statements assembled in their normal form and,
// unless `reading` alone, recognised (with -F over 500 FUNCTION names).
void scanFreeForm(benchmark::State& state, bool reading, bool withFunctions) {
  testing::TempDir dir;
  const std::string text = testing::sourceText(perftest::freeFormSampleLines(40000));
  dir.write("a.f90", text);
  testing::PhaseRun run(dir.path, withFunctions ? std::vector<std::string>{"main", "-F"}
                                                : std::vector<std::string>{"main"});
  RunContext& ctx = run.ctx;
  if (withFunctions) {
    for (const std::string& name : perftest::sampleFunctionNames()) {
      ctx.functions.functionTexts.push_back(name);
      // Pads to 20 columns: a 6-character name gets 14 blanks. A name must not exceed 20
      // characters, or the unsigned difference wraps.
      ctx.functions.functionNames.push_back(name + std::string(20 - name.size(), ' '));
    }
    buildFunctionSearch(ctx.functions.search, ctx.functions.functionTexts);
  }
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  std::int64_t statements = 0;
  for (auto _ : state) {
    beginFile(scanOf(ctx), "a.f90");
    // The file's statements belong to one routine, as a file's body does.
    addDeclaration(ctx.names, ctx.routines, "WORK", kSubroutineEntry);
    ctx.recognition.freeForm.inRoutine = true;
    while (nextStatement(ctx.reading, ctx.console)) {
      ++statements;
      if (!reading) examineStatement(scanOf(ctx));
    }
    endFile(scanOf(ctx));
    // Without this reset, and the clearing below, names and output would pile up from pass to
    // pass.
    resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
    ctx.console.bytes.clear();
  }
  // The statement count already spans all passes; the text size is that of one, hence the
  // multiplication below.
  state.SetItemsProcessed(statements);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NextFreeFormStatement(benchmark::State& state) {
  scanFreeForm(state, true, false);
}
BENCHMARK(BM_NextFreeFormStatement);

// Its time beyond the reading-only benchmark is what examineStatement costs.
void BM_ScanFreeForm(benchmark::State& state) {
  scanFreeForm(state, false, false);
}
BENCHMARK(BM_ScanFreeForm);

void BM_ScanFreeFormWithFunctions(benchmark::State& state) {
  scanFreeForm(state, false, true);
}
BENCHMARK(BM_ScanFreeFormWithFunctions);

}  // namespace
}  // namespace callmap
