#!/usr/bin/env python3
"""Tests of callgraph_check.py: the reading of gfortran's output and of DOT files, the
statement reader behind the set-aside rules, and whole comparisons of the HEAT program
against DOT files written by hand from its sources."""

import contextlib
import io
import os
import shutil
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import callgraph_check as cc  # noqa: E402

HEAT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "free_form", "heat")

# The chart of `callmap heat --ext=f90,F90 --unlimited --prune --dot -F`, worked out by hand
# from the sources of free_form/heat.
HEAT_DOT_F = """digraph "HEAT" {
  charset="latin1";
  node [shape=box];
  "HEAT" [style=bold];
  "GRID_INIT";
  "GRID_RESET";
  "CELL_COUNT";
  "%RESET" [style=dashed];
  "TOTAL";
  "CLIP";
  "APPLY_BC" [style=dashed];
  "REFINE";
  "STEP";
  "LAPLACIAN";
  "WRITE_ROW";
  "WRITE_HEADER";
  "REPORT";
  "HEAT" -> "GRID_INIT";
  "GRID_INIT" -> "GRID_RESET";
  "GRID_RESET" -> "CELL_COUNT" [style=dashed];
  "HEAT" -> "%RESET";
  "HEAT" -> "TOTAL" [style=dashed];
  "TOTAL" -> "CLIP" [style=dashed];
  "HEAT" -> "APPLY_BC";
  "HEAT" -> "REFINE";
  "REFINE" -> "REFINE";
  "REFINE" -> "STEP";
  "STEP" -> "LAPLACIAN" [style=dashed];
  "STEP" -> "CLIP" [style=dashed];
  "REFINE" -> "TOTAL" [style=dashed];
  "HEAT" -> "WRITE_ROW";
  "WRITE_ROW" -> "WRITE_HEADER";
  "WRITE_ROW" -> "CLIP" [style=dashed];
  "HEAT" -> "REPORT";
  "REPORT" -> "TOTAL" [style=dashed];
  "HEAT" -> "CELL_COUNT" [style=dashed];
}
"""

# The same without -F: the CALL edges only.
HEAT_DOT = """digraph "HEAT" {
  charset="latin1";
  node [shape=box];
  "HEAT" [style=bold];
  "GRID_INIT";
  "GRID_RESET";
  "%RESET" [style=dashed];
  "APPLY_BC" [style=dashed];
  "REFINE";
  "STEP";
  "WRITE_ROW";
  "WRITE_HEADER";
  "REPORT";
  "HEAT" -> "GRID_INIT";
  "GRID_INIT" -> "GRID_RESET";
  "HEAT" -> "%RESET";
  "HEAT" -> "APPLY_BC";
  "HEAT" -> "REFINE";
  "REFINE" -> "REFINE";
  "REFINE" -> "STEP";
  "HEAT" -> "WRITE_ROW";
  "WRITE_ROW" -> "WRITE_HEADER";
  "HEAT" -> "REPORT";
}
"""


class CompilerOutput(unittest.TestCase):
    def test_symbol_names(self):
        units = {"heat.f90": cc.FileUnits("HEAT", {"REPORT": "HEAT"}),
                 "solver_mod.f90": cc.FileUnits(None, {"LAPLACIAN": "SOLVER_MOD::STEP"})}
        cases = [
            ("heat.f90:MAIN__", "HEAT"),  # the main program, named by its file
            ("MAIN__", "PROG"),  # or by the command line
            ("__grid_mod_MOD_grid_init", "GRID_MOD::GRID_INIT"),  # module procedure
            ("b.f90:__shapes_MOD_twice", "SHAPES::TWICE"),  # private module procedure
            ("__stats_api_MOD_mean", "STATS_API::MEAN"),  # separate module procedure
            ("__stats_api.stats_impl_MOD_show_line", "STATS_IMPL::SHOW_LINE"),  # submodule's own
            ("heat.f90:report.0", "HEAT::REPORT"),  # internal procedure
            ("solver_mod.f90:laplacian.12", "SOLVER_MOD::STEP::LAPLACIAN"),
            ("other.f90:inner.3", "INNER"),  # a host that the file table does not know
            ("write_row_", "WRITE_ROW"),  # external procedure
            ("dchol_", "DCHOL"),
            ("main", None),  # C's main, which calls MAIN__
            ("_gfortran_st_write", None),
            ("malloc", None),
            ("__powidf2", None),
            ("__indirect_call", None),
            ("__grid_mod_MOD___copy_grid_mod_Grid_t", None),
            ("__grid_mod_MOD___final_grid_mod_Grid_t", None),
        ]
        for title, name in cases:
            with self.subTest(title=title):
                self.assertEqual(cc.fortran_name(title, "prog", units), name)

    def test_file_units(self):
        lines = [
            "module m",
            "  interface",
            "    subroutine ext(x)",
            "    end subroutine",
            "  end interface",
            "contains",
            "  pure real(kind=8) function outer(x) result(y)",
            "    y = inner(x)",
            "  contains",
            "    real function inner(x); inner = x; end function inner",
            "  end function outer",
            "end module m",
            "program p",
            "  call local",
            "contains",
            "  subroutine local",
            "  end",
            "end program",
        ]
        units = cc.file_units(lines, False)
        self.assertEqual(units, cc.FileUnits("P", {"INNER": "M::OUTER", "LOCAL": "P"}))

    def test_compile_order(self):
        files = {"a.f90": "module a\nend module\n",
                 "b.f90": "module b\n  use a, only: x\nend module\n",
                 "s.f90": "submodule (b) s\nend submodule\n",
                 "t.f90": "submodule (b:s) t\nend submodule\n",
                 "p.f90": "program p\n  use, intrinsic :: iso_fortran_env\n  use b\nend\n"}
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for name, text in files.items():
                paths.append(os.path.join(d, name))
                with open(paths[-1], "w") as f:
                    f.write(text)
            rounds = [[os.path.basename(p) for p in r] for r in cc.compile_order(sorted(paths))]
        self.assertEqual(rounds, [["a.f90"], ["b.f90"], ["p.f90", "s.f90"], ["t.f90"]])

    def test_vcg(self):
        text = """graph: { title: "p.f90"
node: { title: "__m_MOD_sep" label: "sep\\np.f90:3:18" shape : ellipse }
node: { title: "__m_MOD_sep" label: "sep\\ns.f90:4:22" }
node: { title: "ext_" label: "ext\\np.f90:9:2" shape : ellipse }
edge: { sourcename: "p.f90:MAIN__" targetname: "__m_MOD_sep" label: "p.f90:3:18" }
edge: { sourcename: "dgram_" targetname: "__powidf2" }
}
"""
        nodes, edges = cc.parse_vcg(text)
        self.assertEqual(nodes, {"__m_MOD_sep": True, "ext_": False})
        self.assertEqual(edges, [("p.f90:MAIN__", "__m_MOD_sep", "p.f90:3:18"),
                                 ("dgram_", "__powidf2", None)])

    def test_procedure_kinds(self):
        dump = """procedure name = m
  symtree: 'bump'        || symbol: 'bump'
    attributes: (PROCEDURE MODULE-PROC  SUBROUTINE CONTAINED)
  symtree: 'gen'         || symbol: 'gen'
    attributes: (PROCEDURE  ARRAY-OUTER-DEPENDENCY)
    Generic interfaces: gr gi
  symtree: 'sq'          || symbol: 'sq'
    attributes: (PROCEDURE MODULE-PROC  FUNCTION PURE CONTAINED)
  symtree: 'x'           || symbol: 'x'
    attributes: (VARIABLE  DUMMY(IN))
  procedure name = sq
    symtree: 'sq'          || symbol: 'sq' from namespace 'm'
    symtree: 'y'           || symbol: 'y'
      attributes: (VARIABLE  DUMMY(IN))
"""
        self.assertEqual(cc.procedure_kinds(dump), {"BUMP": {cc.CALL}, "SQ": {cc.REF}})


class Statements(unittest.TestCase):
    def words(self, lines, line, fixed=False):
        return cc.site_words(cc.statements(lines, fixed)[line])

    def test_free_form(self):
        lines = [
            "  print *, 'call a(1) &",             # 0: a constant continued ...
            "     &and b(2)!', &",                 # 1: ... with a ! inside
            "     c(3)  ! d(4) is a comment",      # 2
            "  x = e(1) + &",                      # 3
            "! a comment line inside the statement",
            "",                                    # 5
            "      g%f(2); call h",                # 6
            "#ifdef TRACE",                        # 7
            "  call s%t(1) ; y = 'it''s k(1)'",    # 8
        ]
        cases = [(0, {"PRINT", "C"}, set()), (2, {"PRINT", "C"}, set()),
                 (3, {"X", "E", "G", "CALL", "H"}, {"F"}), (6, {"X", "E", "G", "CALL", "H"}, {"F"}),
                 (8, {"CALL", "S", "Y"}, {"T"})]
        for line, plain, component in cases:
            with self.subTest(line=line):
                self.assertEqual(self.words(lines, line), (plain, component))
        self.assertNotIn(7, cc.statements(lines, False))
        self.assertNotIn(4, cc.statements(lines, False))

    def test_fixed_form(self):
        lines = [
            "*     CALL NOTME( X )",
            "      Y = DDOT( N, X, 1,",
            "C     a comment between the lines",
            "     $          Z, 1 )   ! and CALL W",
            "      CALL P( 'Q(1)' )",
        ]
        self.assertEqual(self.words(lines, 3, fixed=True), ({"Y", "DDOT", "N", "X", "Z"}, set()))
        self.assertEqual(self.words(lines, 1, fixed=True), self.words(lines, 3, fixed=True))
        self.assertEqual(self.words(lines, 4, fixed=True), ({"CALL", "P"}, set()))
        self.assertNotIn(0, cc.statements(lines, True))

    def test_type_bound_calls(self):
        cases = [
            ("call g%reset()", {"RESET"}),
            ("CALL SELF%LAYERS(IDX(N))%FORWARD(X)", {"FORWARD"}),
            ("if (k > 0) call s % show", {"SHOW"}),
            ("call reset(g%u)", set()),
            ("x = g%total()", set()),
            ("call a(1); call b%c(2)", {"C"}),
        ]
        for code, names in cases:
            with self.subTest(code=code):
                self.assertEqual(cc.type_bound_calls(code), names)


class Comparison(unittest.TestCase):
    def test_skipped_without_gfortran(self):
        with contextlib.redirect_stdout(io.StringIO()):
            status = cc.main([HEAT, "heat", "--compiler-only", "--gfortran=/nonexistent/gfortran"])
        self.assertEqual(status, 77)

    def test_dot_edges(self):
        text = ('digraph "MAIN" {\n  "MAIN" [style=bold];\n  "MAIN" -> "INIT";\n'
                '  "MAIN" -> "F\\"1" [style=dashed];\n  "A\\\\B" -> "%GO";\n}\n')
        self.assertEqual(cc.parse_dot(text), {("MAIN", "INIT", cc.CALL),
                                              ("MAIN", 'F"1', cc.REF),
                                              ("A\\B", "%GO", cc.CALL)})

    def test_set_aside_in_the_chart(self):
        compiler = cc.CompilerGraph(
            edges={("MAIN", "INIT", cc.CALL), ("INIT", "SHOW", cc.CALL)},
            resolved_sites={"MAIN": ["call apply(g, 1)", "x = g%area()"]},
            defined={"MAIN", "INIT", "SHOW", "AREA"})
        chart = {("MAIN", "INIT", cc.CALL), ("INIT", "SHOW", cc.CALL),
                 ("MAIN", "%RESET", cc.CALL), ("MAIN", "APPLY", cc.CALL),
                 ("MAIN", "AREA", cc.REF), ("AREA", "SQUARE", cc.REF),
                 ("MAIN", "RANDOM_NUMBER", cc.CALL), ("INIT", "APPLY", cc.CALL)}
        kept, aside = cc.chart_aside(chart, compiler, "MAIN")
        self.assertEqual(kept, {("MAIN", "INIT", cc.CALL), ("INIT", "SHOW", cc.CALL),
                                ("INIT", "APPLY", cc.CALL)})
        self.assertEqual(aside, {
            ("MAIN", "%RESET", cc.CALL): "type-bound CALL",
            ("MAIN", "APPLY", cc.CALL): "resolved by the compiler",
            ("MAIN", "AREA", cc.REF): "resolved by the compiler",
            ("AREA", "SQUARE", cc.REF): "reached only through edges set aside",
            ("MAIN", "RANDOM_NUMBER", cc.CALL): "intrinsic subroutine"})

    def test_candidate_lines(self):
        # MAIN calls the generic NEW (two specifics) and the binding %RUN, whose chart line
        # lists the overrides A::RUN and B::RUN; the compiler calls B::MAKE and reaches the
        # bindings through an indirect call of `x%run()`.
        compiler = cc.CompilerGraph(
            edges={("MAIN", "B::MAKE", cc.REF), ("A::RUN", "STEP", cc.CALL)},
            indirect_sites={"MAIN": ["call x%run()"]},
            defined={"MAIN", "A::MAKE", "B::MAKE", "A::RUN", "B::RUN", "STEP"})
        dot = """digraph "MAIN" {
  "MAIN" -> "NEW" [style=dashed];
  "MAIN" -> "%RUN";
  "NEW" -> "A::MAKE" [style=dotted, arrowhead=empty];
  "NEW" -> "MAKE" [style=dotted, arrowhead=empty];
  "%RUN" -> "A::RUN" [style=dotted];
  "%RUN" -> "B::RUN" [style=dotted];
  "A::RUN" -> "STEP";
  "%LOST" -> "STEP";
}
"""
        chart = cc.chart_graph(dot, compiler, "MAIN")
        self.assertEqual(chart.edges, {("A::RUN", "STEP", cc.CALL)})
        self.assertEqual(chart.candidates, {("MAIN", "A::MAKE", cc.REF, "NEW"),
                                            ("MAIN", "MAKE", cc.REF, "NEW"),
                                            ("MAIN", "A::RUN", cc.CALL, "%RUN"),
                                            ("MAIN", "B::RUN", cc.CALL, "%RUN")})
        out = io.StringIO()
        cc.report_candidates(chart.candidates, compiler, out)
        self.assertEqual(out.getvalue(), "candidate lines: 4, called by the compiler 0, "
                                         "reached through an indirect call 2\n")
        # A plain chart name stands for the one procedure of the compiler that bears it.
        compiler.edges.add(("MAIN", "MAKE", cc.REF))
        chart = cc.chart_graph(dot.replace('"MAKE"', '"B::MAKE"'), compiler, "MAIN")
        out = io.StringIO()
        cc.report_candidates(chart.candidates, compiler, out)
        self.assertEqual(out.getvalue(), "candidate lines: 4, called by the compiler 1, "
                                         "reached through an indirect call 2\n")

    def test_recall_counts_candidates_precision_the_whole_graph(self):
        reached = {("M", "A", cc.CALL), ("M", "G1", cc.CALL)}
        whole = reached | {("X", "Y", cc.CALL)}
        chart = {("M", "A", cc.CALL), ("X", "Y", cc.CALL)}
        out = io.StringIO()
        self.assertEqual(cc.compare(reached, chart, out, compiler_all=whole,
                                    candidates={("M", "G1", cc.CALL, "G")}), (1.0, 1.0))
        self.assertEqual(out.getvalue(), "edges: compiler 2, chart 2, common 2; "
                                         "recall 1.000, precision 1.000\n")

    def test_recall_and_precision(self):
        compiler = {("M", "A", cc.CALL), ("M", "B", cc.CALL), ("A", "F", cc.REF),
                    ("B", "C", cc.CALL)}
        chart = {("M", "A", cc.CALL), ("M", "B", cc.CALL), ("A", "F", cc.CALL)}
        out = io.StringIO()
        self.assertEqual(cc.compare(compiler, chart, out), (0.5, 2 / 3))
        self.assertEqual(out.getvalue(),
                         "In the compiler's graph, not in the chart:\n"
                         "  A -> F (F)\n"
                         "  B -> C\n"
                         "In the chart, not in the compiler's graph:\n"
                         "  A -> F\n"
                         "edges: compiler 4, chart 3, common 2; recall 0.500, precision 0.667\n")


@unittest.skipIf(shutil.which("gfortran") is None, "gfortran not found")
class HeatAgainstHandWrittenCharts(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def check(self, *args):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = cc.main([HEAT, "heat", "--textual", *args])
        return status, out.getvalue()

    def dot_file(self, text):
        path = os.path.join(self.dir, "HEAT.DOT")
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        return path

    def test_charts_agree(self):
        for options, dot in (("--ext=f90 --prune -F", HEAT_DOT_F), ("--ext=f90 --prune", HEAT_DOT)):
            with self.subTest(options=options):
                status, out = self.check("--options=" + options, "--dot-file", self.dot_file(dot))
                self.assertEqual(status, 0, out)
                self.assertIn("recall 1.000, precision 1.000", out)
                self.assertNotIn("not in the", out)

    def test_a_lost_and_a_false_edge_fail(self):
        dot = HEAT_DOT_F.replace('  "WRITE_ROW" -> "WRITE_HEADER";\n', "")
        dot = dot.replace("}\n", '  "STEP" -> "WRITE_HEADER";\n}\n')
        status, out = self.check("--options=--prune -F", "--dot-file", self.dot_file(dot))
        self.assertEqual(status, 1)
        self.assertIn("In the compiler's graph, not in the chart:\n"
                      "  WRITE_ROW -> WRITE_HEADER\n"
                      "In the chart, not in the compiler's graph:\n"
                      "  SOLVER_MOD::STEP -> WRITE_HEADER\n"
                      "edges: compiler 16, chart 16, common 15; recall 0.938, precision 0.938\n",
                      out)

    def test_a_function_reference_drawn_as_a_call_fails(self):
        dot = HEAT_DOT_F.replace('"STEP" -> "LAPLACIAN" [style=dashed]', '"STEP" -> "LAPLACIAN"')
        status, out = self.check("--options=-F", "--dot-file", self.dot_file(dot))
        self.assertEqual(status, 1)
        self.assertIn("  SOLVER_MOD::STEP -> SOLVER_MOD::STEP::LAPLACIAN (F)\n", out)

    def test_runs_callmap_in_a_copy_of_the_folder(self):
        # A stand-in for the tool: it records its arguments and writes the hand-made chart.
        fake = os.path.join(self.dir, "callmap")
        with open(fake, "w") as f:
            f.write(f'#!/bin/sh\necho "$@" > {self.dir}/args\nls > {self.dir}/files\n'
                    f'cp {self.dot_file(HEAT_DOT)} HEAT.DOT\n')
        os.chmod(fake, stat.S_IRWXU)
        status, out = self.check("--callmap", fake)
        self.assertEqual(status, 0, out)
        with open(os.path.join(self.dir, "args")) as f:
            self.assertEqual(f.read(), "heat --ext=f90,F90 --unlimited --prune --dot\n")
        with open(os.path.join(self.dir, "files")) as f:
            self.assertEqual(f.read().split(), sorted(os.listdir(HEAT)))

    def test_callmap_failing_fails(self):
        status, out = self.check("--callmap", "/bin/false")
        self.assertEqual(status, 1)
        self.assertIn("callmap ended with status 1", out)


if __name__ == "__main__":
    unittest.main()
