#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scanner/line_reader.h"
#include "tests/perftest_samples.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

// The line layer over 50 files of about 200 KB, the scan case's files, read directly (0) or
// ahead by that many threads; in wall time, which is what reading ahead changes.
void BM_ReadFilesAhead(benchmark::State& state) {
  testing::TempDir dir;
  const std::string text = testing::sourceText(perftest::sampleLines(2500));
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    names.push_back("F" + std::to_string(i) + ".FOR");
    dir.write(names.back(), text);
  }
  LineReader reader;
  std::string_view line;
  std::int64_t lines = 0;
  for (auto _ : state) {
    const LineReadAhead ahead(reader, dir.path, names, static_cast<std::size_t>(state.range(0)));
    for (const std::string& name : names) {
      openLineReader(reader, dir.path / name);
      while (readLine(reader, line) == ReadOutcome::kLine) ++lines;
      closeLineReader(reader);
    }
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * names.size() * text.size()));
}
BENCHMARK(BM_ReadFilesAhead)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

}  // namespace
}  // namespace callmap
