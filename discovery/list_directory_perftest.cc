#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "discovery/list_directory.h"

namespace callmap {
namespace {

// Sorting a listing of state.range(0) names, many of them equal once filled with blanks: the
// cost per name grows with the logarithm of the count only.
void BM_SortListedNames(benchmark::State& state) {
  std::mt19937 rng(5);
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    names.push_back("R" + std::to_string(rng() % 400) + ".FOR" + std::string(rng() % 2, ' '));
  }
  for (auto _ : state) {
    std::vector<std::string> listing = names;
    sortListedNames(listing, 0, listing.size());
    benchmark::DoNotOptimize(listing.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortListedNames)->Arg(50)->Arg(500);

}  // namespace
}  // namespace callmap
