#!/usr/bin/env python3
"""Tests of library_check.py: the fixed-form lines as the rules read them, the names of the
compiler's symbols (an ENTRY's body is its routine), the live CALL statements of a source, and
whole comparisons against DOT files written by hand."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import callgraph_check as cc  # noqa: E402
import library_check as lc  # noqa: E402


class Reading(unittest.TestCase):
    def test_source_lines(self):
        cases = [
            ("#if defined(_OPENMP)", ""),  # a preprocessor line is a comment line
            ("\tCALL A", "      CALL A"),  # tab format: the text in column 7
            ("10\tX = 1", "10    X = 1"),
            ("\t1 B )", "     1 B )"),  # a digit after the tab: a continuation line
            ("      CALL\tB", "      CALL B"),  # any other tab is a blank
            ("      CALL A", "      CALL A"),
        ]
        for line, columns in cases:
            with self.subTest(line=line):
                self.assertEqual(lc.source_lines(line, True), [columns])
        self.assertEqual(lc.source_lines("#define X\n\tcall a", False), ["#define X", "\tcall a"])

    def test_symbol_names(self):
        cases = [
            ("e.f:master.0.out1_", "OUT1"),  # the body of OUT1 and its ENTRYs
            ("out2_", "OUT2"),
            ("__la_xisnan_MOD_disnan", "DISNAN"),  # unqualified, as the chart names it
            ("p.f:MAIN__", "DRIVE"),
            ("_gfortran_st_write", None),
        ]
        for title, name in cases:
            with self.subTest(title=title):
                self.assertEqual(lc.symbol_name(title, "DRIVE"), name)

    def test_live_calls(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "a.F")
            with open(path, "w") as f:
                f.write("      PROGRAM P\n#ifdef Q\n      CALL QUICK\n#endif\n"
                        "C     CALL COMMENTED\n      IF( X ) CALL\n     $   SPLIT( A )\n"
                        "      END\n      RECURSIVE SUBROUTINE S( N )\n      RETURN\n"
                        "   10 CALL S( N - 1 )\n      ENTRY T\n      CALL AFTER\n      END\n")
            self.assertEqual(lc.live_calls(path), {"P": {"QUICK", "SPLIT"},
                                                   "S": {"S", "AFTER"}})


def library(root, ci_texts):
    """A Library from the .ci texts of files in folder "src" of root, each an empty source."""
    os.makedirs(os.path.join(root, "src"))
    for name in ci_texts:
        open(os.path.join(root, "src", name), "w").close()
    return lc.Library(root, {("src", name): {"ci": text, "kinds": {}}
                             for name, text in ci_texts.items()})


# OUT1 holds the ENTRY OUT2 and calls FOO and BAR; U calls OUT2; R calls itself; SHARED is
# defined in two files, so it is no caller of its own.
CI = {
    "e.f": """node: { title: "out1_" label: "out1" }
edge: { sourcename: "out1_" targetname: "e.f:master.0.out1_" }
node: { title: "out2_" label: "out2" }
edge: { sourcename: "out2_" targetname: "e.f:master.0.out1_" }
node: { title: "e.f:master.0.out1_" label: "master.0.out1" }
edge: { sourcename: "e.f:master.0.out1_" targetname: "foo_" }
edge: { sourcename: "e.f:master.0.out1_" targetname: "bar_" }
node: { title: "u_" label: "u" }
edge: { sourcename: "u_" targetname: "out2_" }
node: { title: "r_" label: "r" }
edge: { sourcename: "r_" targetname: "r_" }
node: { title: "shared_" label: "shared" }
edge: { sourcename: "shared_" targetname: "foo_" }
""",
    "f.f": """node: { title: "shared_" label: "shared" }
edge: { sourcename: "shared_" targetname: "bar_" }
""",
}


def dot(edges):
    return "digraph \"LIBRARY_CALLS\" {\n" + "".join(
        f'  "{a}" -> "{b}";\n' for a, b in edges) + "}\n"


class Comparison(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        self.lib = library(self.root.name, CI)

    def tearDown(self):
        self.root.cleanup()

    def compare(self, edges):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            result = lc.compare_library(self.lib, self.root.name, dot(edges))
        return result, out.getvalue()

    def test_entries_and_callers(self):
        self.assertEqual(self.lib.entry_of, {"OUT2": "OUT1"})
        self.assertEqual(self.lib.defined_once(), {"OUT1", "OUT2", "U", "R"})

    def test_the_chart_agrees(self):
        # The calls below the entry's line come from the entry's name: they are OUT1's. The
        # generated program's edges and those of SHARED are not compared.
        (recall, precision), out = self.compare(
            [("LIBRARY_CALLS", "OUT2"), ("OUT2", "FOO"), ("OUT2", "BAR"), ("LIBRARY_CALLS", "U"),
             ("U", "OUT2"), ("LIBRARY_CALLS", "R"), ("R", "R"), ("SHARED", "BAR")])
        self.assertEqual((recall, precision), (1.0, 1.0), out)

    def test_a_lost_self_call_and_a_false_edge(self):
        # U's source holds no CALL FOO: the edge is wrong.
        (recall, precision), out = self.compare(
            [("OUT1", "FOO"), ("OUT1", "BAR"), ("U", "OUT2"), ("U", "FOO")])
        self.assertIn("In the compiler's graph, not in the chart:\n  R -> R\n"
                      "In the chart, not in the compiler's graph:\n  U -> FOO\n", out)
        self.assertEqual((recall, precision), (0.75, 0.75))


    def test_a_live_call_that_the_compiler_drops_counts_as_right(self):
        with open(os.path.join(self.root.name, "src", "e.f"), "w") as f:
            f.write("      SUBROUTINE U\n      CALL OUT2\n      RETURN\n      CALL FOO\n"
                    "      END\n")
        (recall, precision), out = self.compare(
            [("OUT1", "FOO"), ("OUT1", "BAR"), ("U", "OUT2"), ("U", "FOO"), ("R", "R")])
        self.assertEqual((recall, precision), (1.0, 1.0), out)
        self.assertIn("In the chart and in a live CALL statement, not in the compiler's graph:\n"
                      "  U -> FOO\n", out)


if __name__ == "__main__":
    unittest.main()
