// Whole runs over free-form programs (--ext lists their files): console and chart compared
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::fileLines;
using testing::runIn;
using testing::SourceFiles;
using testing::sourceText;
using testing::TempDir;
using Lines = std::vector<std::string>;

// Pads text with blanks on the right to the width of a console field. Longer text comes back
// whole, never cut: "MAIN.f90" at width 20 gets 12 blanks, "read_stations.f90" (17 characters) at
// width 12 gets none.
std::string filled(const std::string& text, std::size_t width) {
  // The sizes are unsigned, so the comparison must come before the subtraction: 12 - 17 would wrap
  // round to a huge count of blanks.
  return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

// Holds copies of all that a test compares, so that it stays valid after the run's directory
// object is gone.
struct Outcome {
  int status;
  std::string console;
  std::string chart;
};

// One run in a directory holding these files.
Outcome runOver(const SourceFiles& files, const Lines& arguments, const std::string& chartName) {
  // Every call makes its own directory object, so two runs in one test, such as those with and
  // without --unlimited, do not see each other's charts.
  TempDir dir;
  for (const auto& [name, lines] : files) dir.write(name, sourceText(lines));
  const testing::RunResult result = runIn(dir.path, arguments);
  // The chart is read while dir still exists, and whatever the status was. The caller names it as
  // the run writes it, with the program's name in capitals: "lsq" gives LSQ.TRE.
  return {result.status, result.console, dir.read(chartName)};
}

// The console of a complete run from the command-line report on: `head` holds the lines from
// "Extensions used: " to the last "Searching for " line and "Found.".
Lines completeConsole(const Lines& head, const Lines& prePass, const std::string& heading,
                      const Lines& echoes, const std::string& chart) {
  // The lines are built in the order in which the run prints them, because consoleLines makes one
  // text of them that is compared whole. A blank line comes before the report and another after
  // "Found.".
  Lines lines = {""};
  lines.insert(lines.end(), head.begin(), head.end());
  lines.push_back("");
  // An empty prePass stands for a run without -F and leaves out the heading as well as the names.
  // The caller must pass the heading that fits: "SUBROUTINE & FUNCTION calls" goes with -F.
  if (!prePass.empty()) {
    lines.push_back("Listing all FUNCTION names.");
    for (const std::string& name : prePass) lines.push_back(filled(name, 20));
  }
  // This blank line is printed with or without the pre-pass. Without it, two blank lines therefore
  // follow each other between "Found." and the heading.
  lines.insert(lines.end(), {"", heading});
  // File names are echoed in a 12-column field: "main.f90" gets four blanks, while "traverse.f90"
  // fills it exactly.
  for (const std::string& echo : echoes) lines.push_back(filled(echo, 12));
  lines.insert(lines.end(), {"Capitalizing all names...", "", "Deriving TREE structure", "",
                             "CALLMAP complete", "Output in files: " + filled(chart, 20)});
  return lines;
}

// These are the sources charted in tests/free_form_chart_test.cc. Keep both copies alike, so that
// the two expected charts differ only in how the type-bound call is shown.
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

// The README's example: its console and chart. The type-bound call resolves through the
// declared type of ST(I).
TEST(FreeFormRunTest, TheReadmeExample) {
  const Outcome run = runOver(kSurvey, {"main", "--ext=f90"}, "MAIN.TRE");
  EXPECT_EQ(run.status, 0);
  // The search line shows the program's name in capitals, while the echo shows the file's name as
  // it is on disk. The empty third argument fits the missing -F, so SUM, ABS and SIZE in the
  // sources appear neither here nor in the chart.
  EXPECT_EQ(run.console, consoleLines(completeConsole(
                             {"Extensions used: " + filled("*.f90|", 30), "Maximum sublevels:  50",
                              "Searching for " + filled("MAIN.f90", 20), "Found."},
                             {}, "Listing all SUBROUTINE calls.",
                             {"main.f90", "read_stations.f90", "traverse.f90"}, "MAIN.TRE")));
  // REPORT declares ST as type(station_t), and that type binds the procedure WRITE_LINE, so the
  // call is charted by the routine's name without the "%". WRITE_LINE makes no calls and ends its
  // branch.
  EXPECT_EQ(run.chart,
            fileLines({"Maximum sublevels:  50", " ", " MAIN                ", " | ",
                       " |-READ_STATIONS    ", " |-ADJUST    ", " | |-MISCLOSURE    ",
                       " | \\-DISTRIBUTE    ", " \\-REPORT    ", "   \\-WRITE_LINE    "}));
}

// A free-form program and module over a fixed-form routine and FUNCTION, with -F.
TEST(FreeFormRunTest, MixedWithFixedFormAndFunctions) {
  // The program's file stands first here, but the run lists the directory itself and echoes
  // dchol.f, fit.f90 and lsq.f90. The order of this list has no part in the expected output.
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
  // Both runs must give the same console and chart: --fixed-form leaves the .f90 files in free
  // form and changes nothing for the plain statements of dchol.f.
  for (const Lines& args :
       {Lines{"lsq", "-F", "--ext=f,f90"}, Lines{"lsq", "-F", "--ext=f,f90", "--fixed-form"}}) {
    const Outcome run = runOver(files, args, "LSQ.TRE");
    // The number of arguments tells the two runs apart in a failure message: 3 without
    // --fixed-form, 4 with it.
    EXPECT_EQ(run.status, 0) << args.size();
    // Each extension gets its own search line, in the order given to --ext. LSQ.f does not exist,
    // so the search goes on to LSQ.f90, and "Found." comes once, after the last attempt. DNORM2
    // and RNORM are listed in the order of their files, dchol.f before fit.f90; the subroutines
    // DCHOL and FIT are no function names.
    EXPECT_EQ(run.console, consoleLines(completeConsole(
                               {"Extensions used: " + filled("*.f|*.f90|", 30),
                                "Maximum sublevels:  50", "Searching for " + filled("LSQ.f", 20),
                                "Searching for " + filled("LSQ.f90", 20), "Found."},
                               {"DNORM2", "RNORM"}, "Listing all SUBROUTINE & FUNCTION calls.",
                               {"dchol.f", "fit.f90", "lsq.f90"}, "LSQ.TRE")))
        << args.size();
    // FIT's calls keep their order in the source: DCHOL with its own DNORM2 first, then the DNORM2
    // that FIT refers to itself.
    EXPECT_EQ(run.chart, fileLines({"Maximum sublevels:  50", " ", " LSQ                 ", " | ",
                                    " |-FIT    ", " | |-DCHOL    ", " | | \\-DNORM2 (F)",
                                    " | \\-DNORM2 (F)", " \\-RNORM (F)", "   \\-DNORM2 (F)"}))
        << args.size();
  }
}

// Two routines whose names differ after the 20th character: one name without --unlimited (the
// first declaration's calls are charted), two with it.
TEST(FreeFormRunTest, LongNamesWithAndWithoutUnlimited) {
  // "norm_of_the_residual" is exactly 20 characters long, so the cut falls just before "_vector"
  // and "_matrix". Each routine calls a different one, DOT or FROBENIUS, which shows in the chart
  // whose calls were used.
  const SourceFiles files = {
      {"main.f90",
       {"program main", "  call norm_of_the_residual_vector(v)",
        "  call norm_of_the_residual_matrix(m)", "end program"}},
      {"norms.f90",
       {"subroutine norm_of_the_residual_vector(v)", "  call dot(v, v)", "end subroutine",
        "subroutine norm_of_the_residual_matrix(m)", "  call frobenius(m)", "end subroutine"}}};
  // The two calls in MAIN become one line, since their names are equal once cut. DOT belongs to
  // the first declaration; FROBENIUS, called by the second, must not appear.
  const Outcome cut = runOver(files, {"main", "--ext=f90"}, "MAIN.TRE");
  EXPECT_EQ(cut.chart, fileLines({"Maximum sublevels:  50", " ", " MAIN                ", " | ",
                                  " \\-NORM_OF_THE_RESIDUAL    ", "   \\-DOT    "}));
  const Outcome whole = runOver(files, {"main", "--ext=f90", "--unlimited"}, "MAIN.TRE");
  // With whole names, 27 characters each, both routines get a line and their own calls. The names
  // run past 20 columns and are still followed by the four blanks that mark a call.
  EXPECT_EQ(whole.chart, fileLines({"Maximum sublevels:  50", " ", " MAIN                ", " | ",
                                    " |-NORM_OF_THE_RESIDUAL_VECTOR    ", " | \\-DOT    ",
                                    " \\-NORM_OF_THE_RESIDUAL_MATRIX    ", "   \\-FROBENIUS    "}));
}

}  // namespace
}  // namespace callmap
