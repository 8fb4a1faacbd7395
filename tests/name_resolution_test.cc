// Whole runs over free-form programs whose names resolve by scope, generic interface and
// declared type: chart (and DOT file, console) compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::fileLines;
using testing::filled;
using testing::runIn;
using testing::SourceFiles;
using testing::sourceText;
using testing::TempDir;
using Lines = std::vector<std::string>;

// The chart's header and the main program's lines, then the tree lines and `tail`.
std::string chart(const std::string& program, const Lines& tree, const Lines& tail = {}) {
  Lines lines = {"Maximum sublevels:  50", " ", " " + filled(program, 20), " | "};
  // `tree` may stop in the middle of a branch. The SHAPES tests end theirs among the children of
  // SCENE_MOD::INIT, and kShapesTail goes on with that routine's last two children before it
  // returns to the top level.
  lines.insert(lines.end(), tree.begin(), tree.end());
  // kShapesTail fits a run with --prune as well as one without, because no routine in it that has
  // callees is charted a second time. It also holds no function reference, so -F does not change
  // it.
  lines.insert(lines.end(), tail.begin(), tail.end());
  return fileLines(lines);
}

// The last lines of the SHAPES chart, with -F or without.
const Lines kShapesTail = {" | |-GROW_TWICE    ",   " | \\-SCENE_MOD::INIT::HELPER    ",
                           " |-POOL_MOD::INIT    ", " | \\-POOL_MOD::INIT::HELPER    ",
                           " |-DRAIN    ",          " | \\-TALLY    ",
                           " |-SCALE    ",          " | |-SCALE_REAL (?)",
                           " | \\-SCALE_INT (?)",   " |-SHOW    ",
                           " |-TIDY    ",           " | \\-REPORT    ",
                           " \\-REPORT    "};

// The folder tests/free_form/shapes, which the compiler check runs on too.
void writeShapes(const TempDir& dir) {
  // The macro is joined to the path as adjacent string literals, so the build must define it as a
  // quoted string. The iterator gives the entries in no fixed order and does not enter subfolders;
  // a missing folder throws and fails the test.
  for (const auto& entry :
       std::filesystem::directory_iterator(CALLMAP_SOURCE_DIR "/tests/free_form/shapes")) {
    // The extension includes its dot and is compared with case. A new .f90 file in this folder
    // becomes part of both SHAPES runs, so the file lists expected on the console have to grow
    // with it.
    if (entry.path().extension() == ".f90") {
      // Without copy options, copy_file reports an existing target as an error by throwing, so
      // `dir` must not yet hold a file of the same name.
      std::filesystem::copy_file(entry.path(), dir.path / entry.path().filename());
    }
  }
}

// Every rule at once: routines of the same name in two modules and two hosts, a USE rename, a
// private module procedure beside an external one, a separate module procedure and a
// submodule's own, generics decided by their arguments and one left open, bindings through
// TYPE, CLASS, a deferred binding, a component, an ASSOCIATE name, a SELECT TYPE guard and a
// GENERIC binding.
TEST(NameResolutionTest, TheShapesProgramWithFunctions) {
  TempDir dir;
  writeShapes(dir);
  // The root is given in lower case and the outputs are named SHAPES.TRE and SHAPES.DOT, since
  // names are capitalized when -L is absent. -F adds the function references, --prune the "[see
  // N]" marks and --dot the second output file.
  const testing::RunResult run = runIn(dir.path, {"shapes", "--ext=f90", "-F", "--prune", "--dot"});
  EXPECT_EQ(run.status, 0);
  // The console is built in the order the run prints it, in pieces, because the names and files in
  // the middle come from lists. The whole text is compared at once, so the order inside those
  // lists counts too.
  Lines console = {"",
                   "Extensions used: " + filled("*.f90|", 30),
                   "Maximum sublevels:  50",
                   "Searching for " + filled("SHAPES.f90", 20),
                   "Found.",
                   "",
                   "Listing all FUNCTION names."};
  // AREA and MAKE_SHAPE stand for functions: a binding and a generic interface.
  for (const char* name : {"AREA_IFACE", "CIRCLE_AREA", "SQUARE_AREA", "MAKE_CIRCLE", "MAKE_SQUARE",
                           "AREA", "MAKE_SHAPE"}) {
    // The first five names are functions declared in the sources; the last two come after them
    // although they are no routines themselves.
    console.push_back(filled(name, 20));
  }
  // With -F the heading names both kinds of call; the run without -F prints "Listing all
  // SUBROUTINE calls." at this place.
  console.insert(console.end(), {"", "Listing all SUBROUTINE & FUNCTION calls."});
  for (const char* name : {"pool_impl.f90", "pool_mod.f90", "report.f90", "scene_mod.f90",
                           "shapes.f90", "shapes_mod.f90"}) {
    // The files are expected in the order of their names, whatever order they were copied in. The
    // dot sorts before the underscore, so shapes.f90 comes ahead of shapes_mod.f90.
    console.push_back(filled(name, 12));
  }
  // The DOT file gets a line of its own, indented to stand under the first file name. A run
  // without --dot ends with the SHAPES.TRE line.
  console.insert(console.end(), {"Capitalizing all names...", "", "Deriving TREE structure", "",
                                 "CALLMAP complete", "Output in files: " + filled("SHAPES.TRE", 20),
                                 "                 " + filled("SHAPES.DOT", 20)});
  EXPECT_EQ(run.console, consoleLines(console));
  EXPECT_EQ(dir.read("SHAPES.TRE"), chart("SHAPES",
                                          {
                                              " |-MAKE_CIRCLE (F)",
                                              " |-MAKE_SQUARE (F)",
                                              " | \\-SHAPES_MOD::REPORT    ",
                                              " |-CIRCLE_AREA (F)",
                                              " |-SHAPE_T%AREA (F)",
                                              " | |-CIRCLE_AREA (F?)",
                                              " | \\-SQUARE_AREA (F?)",
                                              " |-SHAPE_T%DESCRIBE    ",
                                              " | |-DESCRIBE_SHAPE (?)",
                                              " | | \\-SHAPE_T%AREA (F) [see 9]",
                                              " | \\-DESCRIBE_SQUARE (?)",
                                              " |   \\-SHAPES_MOD::REPORT    ",
                                              " |-DESCRIBE_SQUARE     [see 15]",
                                              " |-GROW_BY    ",
                                              " |-SCENE_MOD::INIT    ",
                                              " | |-DESCRIBE_SQUARE     [see 15]",
                                              " | |-DESCRIBE_SHAPE     [see 13]",
                                          },
                                          kShapesTail));
  // The nodes come first, in the order the chart first names them, then the edges in chart order.
  // With --prune the 30 chart lines below the root give exactly 30 edges. A call is drawn solid, a
  // function reference dashed, a candidate call dotted, and a candidate function reference dotted
  // with an empty arrowhead. SHAPES_MOD::REPORT and the external REPORT must stay two nodes, which
  // is why nodes carry the qualified names.
  EXPECT_EQ(dir.read("SHAPES.DOT"),
            testing::dotFile(
                "SHAPES", {"\"SHAPES\" [style=bold];",
                           "\"MAKE_CIRCLE\";",
                           "\"MAKE_SQUARE\";",
                           "\"SHAPES_MOD::REPORT\";",
                           "\"CIRCLE_AREA\";",
                           "\"SHAPE_T%AREA\";",
                           "\"SQUARE_AREA\";",
                           "\"SHAPE_T%DESCRIBE\";",
                           "\"DESCRIBE_SHAPE\";",
                           "\"DESCRIBE_SQUARE\";",
                           "\"GROW_BY\";",
                           "\"SCENE_MOD::INIT\";",
                           "\"GROW_TWICE\";",
                           "\"SCENE_MOD::INIT::HELPER\";",
                           "\"POOL_MOD::INIT\";",
                           "\"POOL_MOD::INIT::HELPER\";",
                           "\"DRAIN\";",
                           "\"TALLY\";",
                           "\"SCALE\";",
                           "\"SCALE_REAL\";",
                           "\"SCALE_INT\";",
                           "\"SHOW\";",
                           "\"TIDY\";",
                           "\"REPORT\";",
                           "\"SHAPES\" -> \"MAKE_CIRCLE\" [style=dashed];",
                           "\"SHAPES\" -> \"MAKE_SQUARE\" [style=dashed];",
                           "\"MAKE_SQUARE\" -> \"SHAPES_MOD::REPORT\";",
                           "\"SHAPES\" -> \"CIRCLE_AREA\" [style=dashed];",
                           "\"SHAPES\" -> \"SHAPE_T%AREA\" [style=dashed];",
                           "\"SHAPE_T%AREA\" -> \"CIRCLE_AREA\" [style=dotted, arrowhead=empty];",
                           "\"SHAPE_T%AREA\" -> \"SQUARE_AREA\" [style=dotted, arrowhead=empty];",
                           "\"SHAPES\" -> \"SHAPE_T%DESCRIBE\";",
                           "\"SHAPE_T%DESCRIBE\" -> \"DESCRIBE_SHAPE\" [style=dotted];",
                           "\"DESCRIBE_SHAPE\" -> \"SHAPE_T%AREA\" [style=dashed];",
                           "\"SHAPE_T%DESCRIBE\" -> \"DESCRIBE_SQUARE\" [style=dotted];",
                           "\"DESCRIBE_SQUARE\" -> \"SHAPES_MOD::REPORT\";",
                           "\"SHAPES\" -> \"DESCRIBE_SQUARE\";",
                           "\"SHAPES\" -> \"GROW_BY\";",
                           "\"SHAPES\" -> \"SCENE_MOD::INIT\";",
                           "\"SCENE_MOD::INIT\" -> \"DESCRIBE_SQUARE\";",
                           "\"SCENE_MOD::INIT\" -> \"DESCRIBE_SHAPE\";",
                           "\"SCENE_MOD::INIT\" -> \"GROW_TWICE\";",
                           "\"SCENE_MOD::INIT\" -> \"SCENE_MOD::INIT::HELPER\";",
                           "\"SHAPES\" -> \"POOL_MOD::INIT\";",
                           "\"POOL_MOD::INIT\" -> \"POOL_MOD::INIT::HELPER\";",
                           "\"SHAPES\" -> \"DRAIN\";",
                           "\"DRAIN\" -> \"TALLY\";",
                           "\"SHAPES\" -> \"SCALE\";",
                           "\"SCALE\" -> \"SCALE_REAL\" [style=dotted];",
                           "\"SCALE\" -> \"SCALE_INT\" [style=dotted];",
                           "\"SHAPES\" -> \"SHOW\";",
                           "\"SHAPES\" -> \"TIDY\";",
                           "\"TIDY\" -> \"REPORT\";",
                           "\"SHAPES\" -> \"REPORT\";"}));
}

// Without -F the function references are not charted, and the rest is the same.
TEST(NameResolutionTest, TheShapesProgramCallsOnly) {
  TempDir dir;
  writeShapes(dir);
  // No --prune here, so a routine called from several places is expanded at each of them, and no
  // --dot, so one output file is announced.
  const testing::RunResult run = runIn(dir.path, {"shapes", "--ext=f90"});
  EXPECT_EQ(run.status, 0);
  // The two empty lines after "Found." are those that otherwise stand before and after the list of
  // FUNCTION names: without -F the list and its heading drop out, the empty lines remain.
  Lines console = {"",
                   "Extensions used: " + filled("*.f90|", 30),
                   "Maximum sublevels:  50",
                   "Searching for " + filled("SHAPES.f90", 20),
                   "Found.",
                   "",
                   "",
                   "Listing all SUBROUTINE calls."};
  // The same six files are listed as with -F: leaving out the functions changes what is charted,
  // not what is read.
  for (const char* name : {"pool_impl.f90", "pool_mod.f90", "report.f90", "scene_mod.f90",
                           "shapes.f90", "shapes_mod.f90"}) {
    console.push_back(filled(name, 12));
  }
  console.insert(console.end(),
                 {"Capitalizing all names...", "", "Deriving TREE structure", "",
                  "CALLMAP complete", "Output in files: " + filled("SHAPES.TRE", 20)});
  EXPECT_EQ(run.console, consoleLines(console));
  EXPECT_EQ(dir.read("SHAPES.TRE"), chart("SHAPES",
                                          {
                                              " |-SHAPE_T%DESCRIBE    ",
                                              " | |-DESCRIBE_SHAPE (?)",
                                              " | \\-DESCRIBE_SQUARE (?)",
                                              " |   \\-SHAPES_MOD::REPORT    ",
                                              " |-DESCRIBE_SQUARE    ",
                                              " | \\-SHAPES_MOD::REPORT    ",
                                              " |-GROW_BY    ",
                                              " |-SCENE_MOD::INIT    ",
                                              " | |-DESCRIBE_SQUARE    ",
                                              " | | \\-SHAPES_MOD::REPORT    ",
                                              " | |-DESCRIBE_SHAPE    ",
                                          },
                                          kShapesTail));
}

// The views name routines as the chart does; an open generic's candidates are calls marked as
// candidates, with the generic's line.
TEST(NameResolutionTest, ViewsMarkCandidates) {
  // Both procedures take one argument and differ in its type alone, which leaves `call scale(x)`
  // open. The second call names SCALE_R directly, so the same pair of routines is joined once as a
  // candidate and once for certain.
  TempDir dir;
  dir.write("g.f90",
            sourceText({"module g", "  interface scale", "    module procedure scale_r, scale_i",
                        "  end interface", "contains", "  subroutine scale_r(x)", "    real x",
                        "  end subroutine", "  subroutine scale_i(n)", "    integer n",
                        "  end subroutine", "end module"}));
  dir.write("p.f90", sourceText({"program p", "  use g", "  call scale(x)", "  call scale_r(x)",
                                 "end program"}));
  const testing::RunResult run = runIn(dir.path, {"p", "--ext=f90", "--xref", "--json"});
  EXPECT_EQ(run.status, 0);
  // The routines are sorted by name, while the candidates of one call keep the order of the MODULE
  // PROCEDURE statement, SCALE_R before SCALE_I. Each of the three calls is told twice, under the
  // caller and under the callee, which makes six lines. SCALE has no entry of its own, as it is a
  // generic name and no routine.
  EXPECT_EQ(dir.read("P.XRF"),
            "callmap cross-reference of P\n"
            "FUNCTIONs are reached only by CALL: the run had no -F.\n"
            "\n"
            "P PROGRAM p.f90:1 reached\n"
            "P may call SCALE_R through SCALE at p.f90:3\n"
            "P may call SCALE_I through SCALE at p.f90:3\n"
            "P calls SCALE_R at p.f90:4\n"
            "SCALE_I SUBROUTINE g.f90:9 reached\n"
            "SCALE_I may be called by P through SCALE at p.f90:3\n"
            "SCALE_R SUBROUTINE g.f90:6 reached\n"
            "SCALE_R may be called by P through SCALE at p.f90:3\n"
            "SCALE_R called by P at p.f90:4\n"
            "\n");
  // All three calls have P as their caller, so they share this beginning, indentation included.
  const std::string call = "    {\"caller\": \"P\", \"callee\": ";
  // "candidate" and "via" are written for the two candidates and left out of the plain call,
  // rather than given as false or empty. The lists at the end, in contrast, are written even when
  // they hold nothing. "functionReferences" is false because the run had no -F.
  EXPECT_EQ(
      dir.read("P.json"),
      "{\n"
      "  \"root\": \"P\",\n"
      "  \"functionReferences\": false,\n"
      "  \"routines\": [\n"
      "    {\"name\": \"P\", \"kind\": \"PROGRAM\", \"file\": \"p.f90\", \"line\": 1, "
      "\"reached\": true, \"used\": true},\n"
      "    {\"name\": \"SCALE_I\", \"kind\": \"SUBROUTINE\", \"file\": \"g.f90\", \"line\": 9, "
      "\"reached\": true, \"used\": true},\n"
      "    {\"name\": \"SCALE_R\", \"kind\": \"SUBROUTINE\", \"file\": \"g.f90\", \"line\": 6, "
      "\"reached\": true, \"used\": true}\n"
      "  ],\n"
      "  \"calls\": [\n" +
          call +
          "\"SCALE_R\", \"kind\": \"CALL\", \"file\": \"p.f90\", \"line\": 3, "
          "\"candidate\": true, \"via\": \"SCALE\"},\n" +
          call +
          "\"SCALE_I\", \"kind\": \"CALL\", \"file\": \"p.f90\", \"line\": 3, "
          "\"candidate\": true, \"via\": \"SCALE\"},\n" +
          call +
          "\"SCALE_R\", \"kind\": \"CALL\", \"file\": \"p.f90\", \"line\": 4}\n"
          "  ],\n"
          "  \"declaredNowhere\": [],\n"
          "  \"declaredMoreThanOnce\": [],\n"
          "  \"excluded\": []\n"
          "}\n");
}

// With -F, an open generic's function candidates are references marked as candidates.
TEST(NameResolutionTest, CrossReferenceMarksFunctionCandidates) {
  // Each function assigns its own result, as in `twice_r = 2 * x`. That names the function inside
  // its body but is no reference, so neither function may show up as referencing itself.
  TempDir dir;
  dir.write("g.f90",
            sourceText({"module g", "  interface twice", "    module procedure twice_r, twice_i",
                        "  end interface", "contains", "  real function twice_r(x)", "    real x",
                        "    twice_r = 2 * x", "  end function", "  integer function twice_i(n)",
                        "    integer n", "    twice_i = 2 * n", "  end function", "end module"}));
  dir.write("p.f90", sourceText({"program p", "  use g", "  y = twice(x)", "  y = twice_r(x)",
                                 "end program"}));
  // With -F the notice that FUNCTIONs are reached only by CALL must be gone from the head of the
  // cross-reference.
  const testing::RunResult run = runIn(dir.path, {"p", "--ext=f90", "-F", "--xref"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("P.XRF"),
            "callmap cross-reference of P\n"
            "\n"
            "P PROGRAM p.f90:1 reached\n"
            "P may reference TWICE_R through TWICE at p.f90:3\n"
            "P may reference TWICE_I through TWICE at p.f90:3\n"
            "P references TWICE_R at p.f90:4\n"
            "TWICE_I FUNCTION g.f90:10 reached\n"
            "TWICE_I may be referenced by P through TWICE at p.f90:3\n"
            "TWICE_R FUNCTION g.f90:6 reached\n"
            "TWICE_R may be referenced by P through TWICE at p.f90:3\n"
            "TWICE_R referenced by P at p.f90:4\n"
            "\n");
}

// A function's reference of itself, on the first statement after its head that is kept for
// its references alone, is a call: the head's declaration is not that statement's.
TEST(NameResolutionTest, SelfReferenceRightAfterTheHead) {
  TempDir dir;
  dir.write("m.f90", sourceText({"module m", "contains", "  recursive function fact(n) result(r)",
                                 "    integer :: n, r", "    r = 1", "  end function",
                                 "  recursive function twice(n) result(r)",
                                 "    if (n > 1) r = twice(n - 1) + fact(n)", "    r = 2",
                                 "  end function", "end module", "program p", "  use m",
                                 "  print *, twice(3)", "end program"}));
  const testing::RunResult run = runIn(dir.path, {"p", "--ext=f90", "-F", "--xref"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("P.XRF"),
            "callmap cross-reference of P\n"
            "\n"
            "FACT FUNCTION m.f90:3 reached\n"
            "FACT referenced by TWICE at m.f90:8\n"
            "P PROGRAM m.f90:12 reached\n"
            "P references TWICE at m.f90:14\n"
            "TWICE FUNCTION m.f90:7 reached\n"
            "TWICE references FACT at m.f90:8\n"
            "TWICE references TWICE at m.f90:8\n"
            "TWICE referenced by TWICE at m.f90:8\n"
            "TWICE referenced by P at m.f90:14\n"
            "\n");
}

// One small program with the chart it must give. The cases fill the fields by position, so the
// order of the fields is part of how the table is read.
struct ResolutionCase {
  // States the rule under test and is printed when a check fails, as the loop gives no other hint
  // of which case it was.
  const char* what;
  // File names with their source lines. A case may name a module that none of its files declares,
  // as the first one does with OTHER_MOD to leave the type of THING unknown.
  SourceFiles files;
  // The command line: the root program first, then the options. The cases with functions need -F,
  // or their references would not be charted.
  Lines arguments;
  // Given apart from the arguments because the case of the root's name depends on them: P.TRE as a
  // rule, p.TRE with -L.
  std::string chartName;
  // The whole expected file, header included, as chart() builds it.
  std::string chart;
};

// Small programs, each written to a folder of its own, run and compared by chart. A new rule needs
// one more entry in the table and no further code.
TEST(NameResolutionTest, Rules) {
  // Some of the decisions, traced: `put(1.0)` lacks the Y that PUT_TWO requires and so means
  // PUT_ONE, while `put(x=1.0, y=2.0)` fits PUT_TWO alone. `twice(1.0)` stays open, since both
  // candidates take one argument. GO and STEP are charted with their module where another routine
  // shares the name, so the external routine is plain STEP beside A::STEP. H leads to NOTE because
  // the body of G, which holds the ENTRY, is charted below it. `quad()` in P builds a value of the
  // type, so no line stands for it.
  const ResolutionCase cases[] = {
      {"a binding of a type not read: every binding of the name, or a leaf",
       {{"m.f90",
         {"module m", "  type :: t", "  contains", "    procedure :: run => run_t", "  end type",
          "  type, extends(t) :: u", "  contains", "    procedure :: run => run_u", "  end type",
          "contains", "  subroutine run_t(self)", "    class(t) :: self", "  end subroutine",
          "  subroutine run_u(self)", "    class(u) :: self", "  end subroutine", "end module"}},
        {"p.f90",
         {"program p", "  use m", "  use other_mod", "  call thing%run()", "  call thing%halt()",
          "end program"}}},
       {"p", "--ext=f90"},
       "P.TRE",
       chart("P", {" |-%RUN    ", " | |-RUN_T (?)", " | \\-RUN_U (?)", " \\-%HALT    "})},
      {"USE with ONLY and a rename; a private procedure leaves the external one",
       {{"a.f90",
         {"module a", "  private", "  public :: go", "contains", "  subroutine go()",
          "    call step()", "  end subroutine", "  subroutine step()", "  end subroutine",
          "end module"}},
        {"b.f90", {"module b", "contains", "  subroutine go()", "  end subroutine", "end module"}},
        {"p.f90",
         {"program p", "  use a, only: a_go => go", "  use b", "  call a_go()", "  call go()",
          "  call step()", "end program", "subroutine step()", "  call leaf()", "end subroutine"}}},
       {"p", "--ext=f90"},
       "P.TRE",
       chart("P", {" |-A::GO    ", " | \\-A::STEP    ", " |-B::GO    ", " \\-STEP    ",
                   "   \\-LEAF    "})},
      {"a generic decided by keywords; a dummy procedure stays a leaf",
       {{"g.f90",
         {"module g", "  interface put", "    module procedure put_one, put_two", "  end interface",
          "contains", "  subroutine put_one(x)", "    real x", "  end",
          "  subroutine put_two(x, y)", "    real x, y", "  end", "  subroutine apply(f)",
          "    external f", "    call f()", "  end", "end module"}},
        {"p.f90",
         {"program p", "  use g", "  call put(1.0)", "  call put(x=1.0, y=2.0)",
          "  call apply(work)", "end program"}}},
       {"p", "--ext=f90"},
       "P.TRE",
       chart("P", {" |-PUT_ONE    ", " |-PUT_TWO    ", " \\-APPLY    ", "   \\-F    "})},
      {"a function generic left open, in lower case",
       {{"k.f90",
         {"module k", "  interface twice", "    module procedure twice_r, twice_i",
          "  end interface", "contains", "  real function twice_r(x)", "    real x",
          "    twice_r = 2*x", "  end function", "  integer function twice_i(n)", "    integer n",
          "    twice_i = 2*n", "  end function", "end module"}},
        {"p.f90", {"program p", "  use k", "  print *, twice(1.0)", "end program"}}},
       {"p", "--ext=f90", "-F", "-L"},
       "p.TRE",
       chart("p", {" \\-twice (f)", "   |-twice_r (f?)", "   \\-twice_i (f?)"})},
      {"an array named like a function is no reference",
       {{"f.f90",
         {"module f", "contains", "  real function input(x)", "    real x", "    input = x",
          "  end function", "  subroutine use_it(input)", "    real :: input(3)",
          "    print *, input(1)", "  end subroutine", "end module"}},
        {"p.f90",
         {"program p", "  use f", "  real :: v(3)", "  call use_it(v)", "  print *, input(2.0)",
          "end program"}}},
       {"p", "--ext=f90", "-F"},
       "P.TRE",
       chart("P", {" |-USE_IT    ", " \\-INPUT (F)"})},
      {"a generic over separate module procedures, decided in a submodule's caller",
       {{"io.f90",
         {"module io", "  interface read_file", "    module subroutine read_1d(name, a)",
          "      character(*) :: name", "      real :: a(:)", "    end subroutine",
          "    module subroutine read_2d(name, n, a)", "      character(*) :: name",
          "      integer :: n", "      real :: a(:,:)", "    end subroutine", "  end interface",
          "end module"}},
        {"io_impl.f90",
         {"submodule(io) io_impl", "contains", "  module subroutine read_1d(name, a)",
          "    character(*) :: name", "    real :: a(:)", "    call check(name)",
          "  end subroutine", "  module procedure read_2d", "  end procedure", "end submodule"}},
        {"p.f90",
         {"program p", "  use io, only: read_file", "  real :: a(3), b(2,2)",
          "  call read_file('a.dat', a)", "  call read_file('b.dat', 2, b)", "end program"}}},
       {"p", "--ext=f90"},
       "P.TRE",
       chart("P", {" |-READ_1D    ", " | \\-CHECK    ", " \\-READ_2D    "})},
      {"declarations of a BLOCK; a type that a USE brings in is no function, though another "
       "program has a function of its name",
       {{"l.f90",
         {"module l", "  type :: mse", "  contains", "    procedure, nopass :: eval => mse_eval",
          "  end type", "  type :: quad", "  contains",
          "    procedure, nopass :: eval => quad_eval", "  end type", "contains",
          "  real function mse_eval(x)", "    real x", "    mse_eval = x", "  end function",
          "  real function quad_eval(x)", "    real x", "    quad_eval = x", "  end function",
          "end module"}},
        {"p.f90",
         {"program p", "  use l, only: mse, quad", "  block", "    type(mse) :: loss",
          "    print *, loss%eval(1.0)", "  end block", "  block", "    type(quad) :: loss",
          "    print *, loss%eval(2.0)", "  end block", "  print *, quad_of(quad())", "contains",
          "  real function quad_of(q)", "    type(quad) :: q", "    quad_of = 1", "  end function",
          "end program"}},
        {"q.f90",
         {"program q", "  print *, quad()", "contains", "  real function quad()", "    quad = 0",
          "  end function", "end program"}}},
       {"p", "--ext=f90", "-F"},
       "P.TRE",
       chart("P", {" |-MSE_EVAL (F)", " |-QUAD_EVAL (F)", " \\-QUAD_OF (F)"})},
      {"a function generic decided by its arguments, though FUNCTION holds the name F",
       {{"m.f90",
         {"module m", "  interface go", "    module procedure f, two", "  end interface",
          "contains", "  real function f(x)", "    real x", "    f = x", "  end function",
          "  real function two(x, y)", "    real x, y", "    two = x + y", "  end function",
          "end module"}},
        {"p.f90",
         {"program p", "  use m", "  print *, go(1.0)", "  print *, go(1.0, 2.0)", "end program"}}},
       {"p", "--ext=f90", "-F"},
       "P.TRE",
       chart("P", {" |-F (F)", " \\-TWO (F)"})},
      {"an ENTRY of a module function, referenced by its name, leads into its routine",
       {{"m.f90",
         {"module m", "contains", "  real function g(x)", "    real :: x, h", "    g = x",
          "    return", "  entry h(x)", "    h = 2*x", "    call note()", "  end function g",
          "end module m", "subroutine note()", "end subroutine note"}},
        {"p.f90", {"program p", "  use m", "  print *, h(2.0)", "end program p"}}},
       {"p", "--ext=f90", "-F", "--prune"},
       "P.TRE",
       chart("P", {" \\-H (F)", "   \\-NOTE    "})},
      {"a generic of a type's own name: the constructor",
       {{"c.f90",
         {"module c", "  type :: point", "    real :: x", "  end type", "  interface point",
          "    module procedure new_point", "  end interface", "contains",
          "  function new_point(x) result(p)", "    real, intent(in) :: x", "    type(point) :: p",
          "    p%x = x", "  end function", "end module"}},
        {"p.f90",
         {"program p", "  use c", "  type(point) :: q", "  q = point(1.0)", "end program"}}},
       {"p", "--ext=f90", "-F"},
       "P.TRE",
       chart("P", {" \\-NEW_POINT (F)"})},
  };
  for (const ResolutionCase& c : cases) {
    // A new folder for each case: names such as p.f90 and m.f90 recur, and sources left over from
    // an earlier case would be read by the next run.
    TempDir dir;
    // The files are written before the run, as the modules are found by reading the folder and not
    // by being named on the command line.
    for (const auto& [name, lines] : c.files) dir.write(name, sourceText(lines));
    const testing::RunResult run = runIn(dir.path, c.arguments);
    // EXPECT lets the loop go on after a failure, so one run of the test reports all the cases
    // that differ.
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(dir.read(c.chartName), c.chart) << c.what;
  }
}

// An ENTRY in a procedure of a module whose name is shared (so the holder is M::P) still leads
// into its holder, in the chart and in the views; logging the views' sites took the entry for
// a routine of its own and read past the routines' names.
TEST(NameResolutionTest, EntryOfAQualifiedRoutine) {
  // The module N exists to give P a second owner, which turns the holder's name into M::P. MAIN
  // uses M alone, so `call p()` means M::P and N::P is never called. The ENTRY stands between two
  // calls to show which of them belong to it.
  TempDir dir;
  dir.write("m.f90", sourceText({"module m", "contains", "  subroutine p()", "    call before()",
                                 "    entry e()", "    call after()", "  end subroutine",
                                 "end module", "module n", "contains", "  subroutine p()",
                                 "  end subroutine", "end module", "program main", "  use m",
                                 "  call e()", "  call p()", "end program"}));
  // --prune is what makes the chart show that E and M::P are one body: the second of them becomes
  // a pointer to the first.
  const testing::RunResult run = runIn(dir.path, {"main", "--ext=f90", "--prune", "--xref"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("MAIN.TRE"), chart("MAIN", {" |-E    ", " | |-BEFORE    ", " | \\-AFTER    ",
                                                 " \\-M::P     [see 5]"}));
  EXPECT_EQ(dir.read("MAIN.XRF"),
            "callmap cross-reference of MAIN\n"
            "FUNCTIONs are reached only by CALL: the run had no -F.\n\n"
            "E ENTRY m.f90:5 reached\nE entry of M::P\nE called by MAIN at m.f90:16\n"
            "M::P SUBROUTINE m.f90:3 reached\nM::P calls BEFORE at m.f90:4\n"
            "M::P calls AFTER at m.f90:6\nM::P called by MAIN at m.f90:17\n"
            "MAIN PROGRAM m.f90:14 reached\nMAIN calls E at m.f90:16\nMAIN calls M::P at m.f90:17\n"
            "N::P SUBROUTINE m.f90:11 not reached\n\n"
            "declared nowhere: AFTER called by M::P at m.f90:6\n"
            "declared nowhere: BEFORE called by M::P at m.f90:4\n"
            "not reached: N::P SUBROUTINE m.f90:11\n");
}

// Resolving names rebuilds the chart's name list, the qualified names first: the programs listed
// at a missed root are still named by their own declarations, not by what stands at their old
// places in the list.
TEST(NameResolutionTest, MissedRootListsTheProgramsByTheirNames) {
  // No chart is expected here: the root is not found, and the message about the declared programs
  // is what shows whether the names still match their declarations.
  TempDir dir;
  // TWICE calls RUN by its generic name and by its own: one line of the chart, one entry less.
  dir.write("a.f90", sourceText({"module a", "  interface go", "    module procedure run",
                                 "  end interface", "contains", "  subroutine run()",
                                 "  end subroutine", "  subroutine twice()", "    call go()",
                                 "    call run()", "  end subroutine", "end module"}));
  // A second RUN, in another module, is what makes both of them need a qualified name and so moves
  // the entries of the list. Without this file the test would not reach that case.
  dir.write("b.f90", sourceText({"module b", "contains", "  subroutine run()", "  end subroutine",
                                 "end module"}));
  dir.write("p.f90", sourceText({"program p", "  use a", "  call twice()", "end program",
                                 "program q", "end program"}));
  // NOSUCH matches no routine in the three files, and --quiet leaves out the progress lines, so
  // the message can be compared alone.
  const testing::RunResult run = runIn(dir.path, {"nosuch", "--ext=f90", "--quiet"});
  // A missed root is a failure to the caller of the program: the status is 1 here, where the other
  // runs expect 0.
  EXPECT_EQ(run.status, 1);
  // P and Q must appear with their own file and line. The count at the end covers the three files
  // written above, including the two that declare no program.
  EXPECT_EQ(run.console, consoleLines({"Program not in list (did you use capitals/lower case?)",
                                       "The files declare 2 main programs:", "  P in p.f90, line 1",
                                       "  Q in p.f90, line 5", "3 files read from 1 folder."}));
}

}  // namespace
}  // namespace callmap
