/*
 * Times a LineReader over one sample file written before the loop; each pass opens, reads to the
 * end and closes, so the opening and closing count in the result.
 */
#include <benchmark/benchmark.h>

#include "scanner/line_reader.h"
#include "tests/perftest_samples.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

void BM_ReadLine(benchmark::State& state) {
  testing::TempDir dir;
  const std::string text = testing::sourceText(perftest::sampleLines(20000));
  dir.write("A.FOR", text);
  LineReader reader;
  std::string_view line;
  std::int64_t lines = 0;
  for (auto _ : state) {
    openLineReader(reader, dir.path / "A.FOR");
    while (readLine(reader, line) == ReadOutcome::kLine) ++lines;
    closeLineReader(reader);
  }
  // Already summed over every pass, unlike the byte count, which multiplies one pass's size.
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLine);

}  // namespace
}  // namespace callmap
