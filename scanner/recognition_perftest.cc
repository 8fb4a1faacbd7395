/*
 * Times the recognition of whole statements and, apart from it, the search for FUNCTION names
 * alone, both over the same statements cut from the sample lines. The recognition benchmarks fill
 * a run context by hand in the order the work needs: the function search, an empty name list, then
 * one declared routine. The timed loop copies each statement into the reading state and calls
 * examineStatement.
 */
#include <benchmark/benchmark.h>

#include "driver/run_context.h"
#include "scanner/function_search.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "tests/perftest_samples.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

// Finished statements as the reader hands them over (the sample lines that begin one).
std::vector<std::string> sampleStatements() {
  std::vector<std::string> statements;
  for (std::string line : perftest::sampleLines(1000)) {
    // Comment lines and continuation lines begin no statement, so a statement that runs over
    // several lines is timed by its first line alone.
    if (line[0] == 'C' || line[5] != ' ') continue;
    // The min keeps resize from padding a shorter line; a longer one ends at column 72.
    line.resize(std::min<std::size_t>(line.size(), 72));
    while (line.size() > 7 && line.back() == ' ') line.pop_back();
    statements.push_back(line);
  }
  return statements;
}

// Declaration, CALL and (with -F, over 500 FUNCTION names) function-reference recognition of
// one statement after another, inside one routine.
void recognize(benchmark::State& state, bool withFunctions) {
  testing::TempDir dir;
  testing::PhaseRun run(dir.path, withFunctions ? std::vector<std::string>{"main", "-EF", "-F"}
                                                : std::vector<std::string>{"main", "-EF"});
  RunContext& ctx = run.ctx;
  if (withFunctions) {
    for (const std::string& name : perftest::sampleFunctionNames()) {
      ctx.functions.functionTexts.push_back(name);
      // Names are padded to a width of 20. A longer sample name would make the unsigned count wrap
      // and the string constructor throw.
      ctx.functions.functionNames.push_back(name + std::string(20 - name.size(), ' '));
    }
    buildFunctionSearch(ctx.functions.search, ctx.functions.functionTexts);
  }
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  // A reference before any declaration is not stored, so a current routine must exist before the
  // loop.
  addDeclaration(ctx.names, ctx.routines, "WORK", kSubroutineEntry);
  const std::vector<std::string> statements = sampleStatements();
  for (auto _ : state) {
    for (const std::string& statement : statements) {
      ctx.reading.statement.assign(statement);
      examineStatement(scanOf(ctx));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * statements.size()));
}

void BM_Recognize(benchmark::State& state) {
  recognize(state, false);
}
BENCHMARK(BM_Recognize);

void BM_RecognizeWithFunctions(benchmark::State& state) {
  recognize(state, true);
}
BENCHMARK(BM_RecognizeWithFunctions);

// The function-name search alone: the automaton against one find per name.
void searchNames(benchmark::State& state, bool plain) {
  const std::vector<std::string> names = perftest::sampleFunctionNames();
  const std::vector<std::string> statements = sampleStatements();
  FunctionSearch search;
  buildFunctionSearch(search, names);
  FunctionMatches matches;
  for (auto _ : state) {
    for (const std::string& statement : statements) {
      if (plain) {
        findFunctionNamesPlain(names, statement, matches);
      } else {
        findFunctionNames(search, names, statement, matches);
      }
      // Keeps the compiler from dropping a search whose result nothing else reads.
      benchmark::DoNotOptimize(matches.found.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * statements.size()));
}

void BM_FunctionSearch(benchmark::State& state) {
  searchNames(state, false);
}
BENCHMARK(BM_FunctionSearch);

void BM_FunctionSearchPlain(benchmark::State& state) {
  searchNames(state, true);
}
BENCHMARK(BM_FunctionSearchPlain);

}  // namespace
}  // namespace callmap
