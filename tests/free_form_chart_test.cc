// Free-form programs charted whole: the scanning pass, the case conversion and the tree walk
// over source files given by name (the directory listing aside), the chart compared byte for
// byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_field.h"
#include "chart/chart_file.h"
#include "chart/tree_walk.h"
#include "discovery/program_name.h"
#include "driver/run_context.h"
#include "scanner/function_names.h"
#include "scanner/name_case.h"
#include "scanner/name_list.h"
#include "scanner/statement_reader.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::fileLines;
using testing::PhaseRun;
using testing::SourceFiles;
using testing::sourceText;
using testing::TempDir;

// The chart file of a run over these files, in this order.
std::string chartOf(const SourceFiles& files, const std::vector<std::string>& arguments) {
  // Destruction goes in reverse order, so run, which is built on dir.path, is gone before the
  // directory object it works in.
  TempDir dir;
  for (const auto& [name, lines] : files) dir.write(name, sourceText(lines));
  PhaseRun run(dir.path, arguments);
  // The names go in by hand in the order of the list, where a whole run would get them from the
  // directory. Each was written to dir just above, so each can be opened.
  for (const auto& file : files) run.ctx.sources.fileNames.push_back(file.first);
  // The phases run inside stops, which tells whether one of them ended the run early. They share
  // run.ctx: each reads what the earlier ones left there, so their order matters.
  const bool stopped = run.stops([&] {
    makeProgramNameForms(run.ctx);
    // Function names have to be known before the scanning pass: with -F, lsq.f90 and fit.f90 refer
    // to DNORM2, whose declaration stands only in dchol.f, the last file scanned.
    if (run.ctx.options.includeFunctions) listFunctionNames(run.ctx);
    resetNameList(run.ctx);
    openChart(run.ctx);
    scanSources(run.ctx);
    closeIndex(run.ctx);
    // The case is settled before the tree is drawn: ADJUST has "CALL Distribute" while the
    // declaration reads "distribute", and the chart is to show one name, DISTRIBUTE.
    convertNameCase(run.ctx);
    deriveTree(run.ctx);
  });
  // An ASSERT would not compile here, since it returns no value from a function that returns a
  // string. After a stop the chart is still read, and the caller's comparison reports on it too.
  EXPECT_FALSE(stopped) << run.console();
  // The chart's name is kept in a field filled up with blanks, which are no part of the name on
  // disk.
  return dir.read(std::string(withoutTrailingBlanks(run.ctx.chart.chartFileName)));
}

// READ_STATIONS is declared in its own file and again as an interface body in the module; only the
// first is a routine. The sources also hold a call followed by another statement after ";", a call
// continued by "&" with a comment behind it, a call after a logical IF and a contained subroutine.
const SourceFiles kSurvey = {
    {"main.f90",
     {"! SURVEY: reduces a closed traverse, then writes the adjusted stations.",
      "program main",
      "  use traverse, only: station_t, read_stations, adjust",
      "  implicit none",
      "  type(station_t), allocatable :: st(:)",
      "  integer :: n",
      "",
      "  call read_stations(st, n); if (n < 3) stop 'too few stations'",
      "  call adjust(st, &      ! Bowditch rule",
      "              n)",
      "  call report(st)",
      "",
      "contains",
      "",
      "  subroutine report(st)",
      "    type(station_t), intent(in) :: st(:)",
      "    integer :: i",
      "    do i = 1, size(st)",
      "      call st(i)%write_line()",
      "    end do",
      "  end subroutine report",
      "",
      "end program main"}},
    {"read_stations.f90",
     {"subroutine read_stations(st, n)", "  use traverse, only: station_t",
      "  type(station_t), allocatable, intent(out) :: st(:)", "  integer, intent(out) :: n",
      "  read (*, *) n", "  allocate (st(n))", "  read (*, *) st", "end subroutine read_stations"}},
    {"traverse.f90",
     {"module traverse",
      "  implicit none",
      "  type :: station_t",
      "    real :: x = 0, y = 0",
      "  contains",
      "    procedure :: write_line",
      "  end type station_t",
      "",
      "  interface",
      "    subroutine read_stations(st, n)",
      "      import :: station_t",
      "      type(station_t), allocatable, intent(out) :: st(:)",
      "      integer, intent(out) :: n",
      "    end subroutine read_stations",
      "  end interface",
      "",
      "contains",
      "",
      "  subroutine adjust(st, n)",
      "    type(station_t), intent(inout) :: st(:)",
      "    integer, intent(in) :: n",
      "    real :: ex, ey",
      "    call misclosure(st, n, ex, ey)",
      "    IF (abs(ex) + abs(ey) > 0.0) CALL Distribute(st, ex, ey)",
      "  end subroutine adjust",
      "",
      "  pure subroutine misclosure(st, n, ex, ey)",
      "    type(station_t), intent(in) :: st(:)",
      "    integer, intent(in) :: n",
      "    real, intent(out) :: ex, ey",
      "    ex = sum(st(1:n)%x); ey = sum(st(1:n)%y)",
      "  end subroutine misclosure",
      "",
      "  subroutine distribute(st, ex, ey)",
      "    type(station_t), intent(inout) :: st(:)",
      "    real, intent(in) :: ex, ey",
      "    st%x = st%x - ex / size(st); st%y = st%y - ey / size(st)",
      "  end subroutine distribute",
      "",
      "  subroutine write_line(self)",
      "    class(station_t), intent(in) :: self",
      "    print '(2f10.3)', self%x, self%y",
      "  end subroutine write_line",
      "",
      "end module traverse"}}};

// The README's example; the type-bound call never expands, though WRITE_LINE is declared.
TEST(FreeFormChartTest, TheReadmeExample) {
  // The phases run by chartOf leave the binding's name with its "%". The same sources in
  // tests/free_form_run_test.cc, run whole, give WRITE_LINE.
  EXPECT_EQ(chartOf(kSurvey, {"main"}),
            fileLines({"Maximum sublevels:  50", " ", " MAIN                ", " | ",
                       " |-READ_STATIONS    ", " |-ADJUST    ", " | |-MISCLOSURE    ",
                       " | \\-DISTRIBUTE    ", " \\-REPORT    ", "   \\-%WRITE_LINE    "}));
}

TEST(FreeFormChartTest, FunctionReferencesAndFixedFormRoutines) {
  const SourceFiles files = {
      {"lsq.f90",
       {"program lsq", "  real :: r", "  call fit(r)", "  print *, 'norm', rnorm(r)",
        "end program lsq"}},
      {"fit.f90",
       {"module fitting", "contains", "  subroutine fit(r)", "    call dchol(r)",
        "    r = dnorm2(r) / 2", "  end subroutine", "  real function rnorm(r)",
        "    rnorm = dnorm2(r)", "  end function", "end module"}},
      {"dchol.f",
       {"      SUBROUTINE DCHOL(A)", "      A = DNORM2(A)", "      END",
        "      DOUBLE PRECISION FUNCTION DNORM2(X)", "      DNORM2 = X", "      END"}}};
  // DNORM2 is drawn three times, below DCHOL, FIT and RNORM, as each refers to it. The assignments
  // to RNORM and DNORM2 inside their own bodies set results and add no line, and neither does the
  // text 'norm' in the PRINT.
  EXPECT_EQ(chartOf(files, {"lsq", "-F"}),
            fileLines({"Maximum sublevels:  50", " ", " LSQ                 ", " | ", " |-FIT    ",
                       " | |-DCHOL    ", " | | \\-DNORM2 (F)", " | \\-DNORM2 (F)", " \\-RNORM (F)",
                       "   \\-DNORM2 (F)"}));
}

}  // namespace
}  // namespace callmap
