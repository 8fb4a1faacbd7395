/*
 * Times resolveNames on generated Fortran sources whose number grows with the benchmark's
 * argument. A generator builds the sources in memory as pairs of file name and lines, and the
 * benchmark writes them to a temporary directory. The listing of names, the reset, the scan and
 * the closing of the index then run once, in that order, before the timed loop. Each iteration
 * starts again from copies of the names and routines as the scan left them, because the resolution
 * overwrites both.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver/run_context.h"
#include "scanner/name_list.h"
#include "scanner/name_resolution.h"
#include "scanner/statement_reader.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

// A library of `layers` modules, each with a type extending one abstract type and its own
// INIT, FORWARD and BACKWARD (so every name is shared and charted qualified), a generic
// constructor decided by its arguments; a network module calling through CLASS bindings in a
// loop; a program using them all.
testing::SourceFiles layeredLibrary(int layers) {
  testing::SourceFiles files;
  // The order of this vector becomes the order of the scanned file names, so each module is placed
  // before the files that use it.
  files.push_back(
      {"base.f90",
       {"module base_m", "  type, abstract :: layer_t", "  contains",
        "    procedure(step_i), deferred :: forward", "  end type", "  abstract interface",
        "    subroutine step_i(self, x)", "      import :: layer_t", "      class(layer_t) :: self",
        "      real :: x(:)", "    end subroutine", "  end interface", "end module"}});
  std::vector<std::string> network = {"module network_m", "  use base_m"};
  // For k = 0 this adds layer0_m.f90 with module layer0_m and type layer0_t. With the base,
  // network and main files, 16 layers make 19 files.
  for (int k = 0; k < layers; ++k) {
    const std::string m = "layer" + std::to_string(k) + "_m";
    const std::string t = "layer" + std::to_string(k) + "_t";
    network.push_back("  use " + m);
    files.push_back({m + ".f90",
                     {"module " + m,
                      "  use base_m",
                      "  type, extends(layer_t) :: " + t,
                      "  contains",
                      "    procedure :: forward",
                      "    procedure :: backward",
                      "  end type",
                      "  interface " + t,
                      "    module procedure new_one, new_two",
                      "  end interface",
                      "contains",
                      "  function new_one(n) result(l)",
                      "    integer :: n",
                      "    type(" + t + ") :: l",
                      "    call init(l)",
                      "  end function",
                      "  function new_two(n, m) result(l)",
                      "    integer :: n, m",
                      "    type(" + t + ") :: l",
                      "    call init(l)",
                      "  end function",
                      "  subroutine init(self)",
                      "    class(" + t + ") :: self",
                      "  end subroutine",
                      "  subroutine forward(self, x)",
                      "    class(" + t + ") :: self",
                      "    real :: x(:)",
                      "    call backward(self, x)",
                      "  end subroutine",
                      "  subroutine backward(self, x)",
                      "    class(" + t + ") :: self",
                      "    real :: x(:)",
                      "  end subroutine",
                      "end module"}});
  }
  // These lines follow the USE statements gathered in the loop. The component p is a
  // CLASS(layer_t) and forward is deferred there, so this one call has the forward of each layer
  // as a candidate: 16 of them for 16 layers.
  network.insert(
      network.end(),
      {"  type :: slot_t", "    class(layer_t), allocatable :: p", "  end type", "contains",
       "  subroutine run(slots, x)", "    type(slot_t) :: slots(:)", "    real :: x(:)",
       "    integer :: i", "    do i = 1, size(slots)", "      call slots(i)%p%forward(x)",
       "    end do", "  end subroutine", "end module"});
  files.push_back({"network.f90", network});
  std::vector<std::string> program = {"program main", "  use network_m"};
  for (int k = 0; k < layers; ++k) {
    program.push_back("  use layer" + std::to_string(k) + "_m");
    program.push_back("  type(layer" + std::to_string(k) + "_t) :: v" + std::to_string(k));
  }
  program.push_back("  type(slot_t) :: slots(3)");
  program.push_back("  real :: x(4)");
  // Two arguments fit new_two but not new_one, so layer0_t(1, 2) resolves to a single specific. v0
  // is declared with TYPE, not CLASS, so its call reaches only the forward of layer0_m.
  for (int k = 0; k < layers; ++k) {
    program.push_back("  v" + std::to_string(k) + " = layer" + std::to_string(k) + "_t(1, 2)");
    program.push_back("  call v" + std::to_string(k) + "%forward(x)");
  }
  program.insert(program.end(), {"  call run(slots, x)", "end program"});
  files.push_back({"main.f90", program});
  return files;
}

// The name resolution alone, over the tables the scan of such a library leaves.
void BM_ResolveNames(benchmark::State& state) {
  testing::TempDir dir;
  const testing::SourceFiles files = layeredLibrary(static_cast<int>(state.range(0)));
  for (const auto& [name, lines] : files) dir.write(name, testing::sourceText(lines));
  testing::PhaseRun run(dir.path, {"main", "--ext=f90", "-F", "--unlimited"});
  RunContext& ctx = run.ctx;
  for (const auto& file : files) ctx.sources.fileNames.push_back(file.first);
  listFunctionNames(scanOf(ctx));
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  scanSources(scanOf(ctx));
  closeIndex(ctx.names, ctx.routines);
  // Without these copies the second iteration would resolve names already resolved. The scope
  // table needs none, as resolveNames takes it as const. Restoring them happens inside the loop,
  // so the measured time includes it.
  const NameList names = ctx.names;
  const RoutineIndex routines = ctx.routines;
  for (auto _ : state) {
    ctx.names = names;
    ctx.routines = routines;
    resolveNames(ctx.scopes, ctx.names, ctx.routines, ctx.sites, {true, false});
    benchmark::DoNotOptimize(ctx.names.nameCount);
  }
  // An item is one recorded site, which makes the rates of both sizes comparable: a cost that
  // grows faster than the number of sites shows as a lower rate at 128 layers.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ctx.scopes.sites.size()));
}
BENCHMARK(BM_ResolveNames)->Arg(16)->Arg(128);

}  // namespace
}  // namespace callmap
