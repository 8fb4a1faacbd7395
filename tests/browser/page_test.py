"""The web page of --html in headless Chromium: loading, the tree against the pruned chart,
folding by mouse and keyboard, search, links, details and hostile names.

    page_test.py --callmap <tool> [unittest options]

Skips (exit status 77) with a message where the browser is missing, unless the environment
sets CALLMAP_REQUIRE_BROWSER, as CI does: then a missing browser fails.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import headless_browser  # noqa: E402
from headless_browser import press  # noqa: E402

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CALLMAP = None

HOSTILE_NAME = "Z</SCRIPT><B>&\"'"
HOSTILE_FILE = "x<b>&amp;\"q'.FOR"

# A program with a cycle (SOLVE, STEP), routines shared by many callers (LOG, REPORT), a chain
# that is deep in the tree (DEEP1 to DEEP3), a function reference (AREA), a name declared
# nowhere (MISSING), a routine nothing reaches (UNUSED) and a name full of markup characters.
CYCLES = {
    "MAIN.FOR": [
        "      PROGRAM MAIN",
        "      CALL INIT",
        "      CALL SOLVE",
        "      CALL " + HOSTILE_NAME,
        "      CALL REPORT",
        "      X = AREA(1.0)",
        "      CALL MISSING",
        "      END",
    ],
    "UTIL.FOR": [
        "      SUBROUTINE INIT",
        "      CALL LOG",
        "      END",
        "      SUBROUTINE SOLVE",
        "      CALL STEP",
        "      CALL REPORT",
        "      END",
        "      SUBROUTINE STEP",
        "      CALL SOLVE",
        "      CALL DEEP1",
        "      CALL LOG",
        "      END",
        "      SUBROUTINE DEEP1",
        "      CALL DEEP2",
        "      END",
        "      SUBROUTINE DEEP2",
        "      CALL DEEP3",
        "      END",
        "      SUBROUTINE DEEP3",
        "      CALL LOG",
        "      END",
        "      SUBROUTINE REPORT",
        "      CALL LOG",
        "      END",
        "      SUBROUTINE LOG",
        "      END",
        "      REAL FUNCTION AREA(X)",
        "      CALL LOG",
        "      AREA = X",
        "      END",
        "      SUBROUTINE UNUSED",
        "      CALL LOG",
        "      END",
    ],
    HOSTILE_FILE: ["      SUBROUTINE ORPHAN", "      END"],
}

# The rows the page shows, in document order: [name, depth] of each visible row.
VISIBLE_ROWS = """[...document.querySelectorAll('#tree .row')].filter(r => r.offsetParent !== null)
    .map(r => [r.querySelector('.name').textContent, Number(r.getAttribute('aria-level')) - 1])"""
SELECTED = "document.querySelector('#tree .row.selected .name').textContent"
SELECTED_HAS_CALLS = "document.querySelector('#tree .row.selected').hasAttribute('aria-expanded')"
ROUTINE_NUMBER = ("(name => JSON.parse(document.getElementById('callmap-data').textContent)"
                  ".routines.findIndex(r => r[0] === name))")
FOCUSED_LINE = "Number(document.activeElement.dataset.line)"


def row_of(name, nth=0):
    return ("[...document.querySelectorAll('#tree .row')].filter(r => "
            f"r.querySelector('.name').textContent === {name!r})[{nth}]")


def chart_rows(chart):
    """[name, depth] of the root and of each tree line of a chart (CR LF lines, no wrapping)."""
    lines = chart.decode("latin-1").split("\r\n")
    rows = [[lines[2].split()[0], 0]]
    for line in lines[4:]:
        body, level = line[1:], 1
        while body[:2] in ("| ", "  "):
            body, level = body[2:], level + 1
        if body[:2] not in ("|-", "\\-"):
            continue  # the spacing line, and the end of the file
        rows.append([body[2:].split()[0], level])
    return rows


def chart_marks(chart):
    """The marker of the root and of each tree line of a chart: "", "(F)", "(?)", "(F?)"."""
    marks = [""]
    for line in chart.decode("latin-1").split("\r\n")[4:]:
        body = line[1:]
        while body[:2] in ("| ", "  "):
            body = body[2:]
        if body[:2] not in ("|-", "\\-"):
            continue
        words = body[2:].split(" [see ")[0].split()
        marks.append(words[1] if len(words) > 1 else "")
    return marks


def chart(directory, files, arguments):
    """Writes the sources, runs the tool; returns the directory's path."""
    for name, lines in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))
    result = subprocess.run([CALLMAP] + arguments, cwd=directory, capture_output=True)
    if result.returncode != 0:
        raise AssertionError(f"callmap {arguments}: {result.stdout!r}")
    return directory


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = headless_browser.Browser()
        cls.work = tempfile.mkdtemp(prefix="callmap-page-test-")
        cls.cycles = os.path.join(cls.work, "cycles")
        os.makedirs(cls.cycles)
        chart(cls.cycles, CYCLES, ["main", "-EF", "-F", "--prune", "--html"])
        example = os.path.join(cls.work, "example")
        shutil.copytree(os.path.join(SOURCE_DIR, "example"), example)
        cls.example = chart(example, {}, ["survey", "-EF", "-F", "--prune", "--html"])

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def open(self, directory, page):
        errors = self.browser.open(os.path.join(directory, page))
        self.assertEqual(errors, [])

    def open_cycles(self):
        self.open(self.cycles, "MAIN.html")

    def test_the_unfolded_tree_shows_the_pruned_charts_names_in_its_order(self):
        cases = [
            (self.example, "SURVEY", ["survey", "-EF", "-F", "--prune", "--html"]),
            (self.cycles, "MAIN", ["main", "-EF", "-F", "--prune", "--html"]),
            (self.cycles, "MAIN", ["main", "-EF", "-F", "--prune", "--html", "-N1"]),
            (self.cycles, "main", ["main", "-EF", "-F", "--prune", "--html", "-L", "-S"]),
            (self.cycles, "MAIN", ["main", "-EF", "-F", "--prune", "--html", "--exclude=deep?,Z*"]),
            (self.cycles, "LOG", ["log", "-EF", "-F", "--prune", "--html", "--callers"]),
            # Without --prune the page still shows each routine's calls once.
            (self.cycles, "MAIN", ["main", "-EF", "--html"]),
        ]
        for directory, stem, arguments in cases:
            with self.subTest(arguments=arguments):
                chart(directory, {}, arguments)
                with open(os.path.join(directory, stem + ".TRE"), "rb") as f:
                    expected = f.read()
                if "--prune" not in arguments:
                    chart(directory, {}, arguments + ["--prune"])
                    with open(os.path.join(directory, stem + ".TRE"), "rb") as f:
                        expected = f.read()
                self.open(directory, stem + ".html")
                self.browser.evaluate("document.getElementById('unfold-all').click()")
                self.assertEqual(self.browser.evaluate(VISIBLE_ROWS), chart_rows(expected))
        chart(self.cycles, {}, ["main", "-EF", "-F", "--prune", "--html"])

    def test_qualified_names_and_candidates_look_as_in_the_chart(self):
        directory = os.path.join(self.work, "shapes")
        shutil.copytree(os.path.join(SOURCE_DIR, "tests", "free_form", "shapes"), directory)
        chart(directory, {}, ["shapes", "--ext=f90", "--prune", "--html", "-F"])
        with open(os.path.join(directory, "SHAPES.TRE"), "rb") as f:
            expected = f.read()
        self.open(directory, "SHAPES.html")
        b = self.browser
        b.evaluate("document.getElementById('unfold-all').click()")
        self.assertEqual(b.evaluate(VISIBLE_ROWS), chart_rows(expected))
        self.assertEqual(b.evaluate("[...document.querySelectorAll('#tree .row')].map(r =>"
                                    " (r.querySelector('.mark') || {textContent: ''}).textContent)"),
                         chart_marks(expected))
        self.assertIn("(?)", chart_marks(expected))
        self.assertIn("(F?)", chart_marks(expected))
        # A candidate's margin is dotted, and the legend then explains it.
        self.assertEqual(b.evaluate("getComputedStyle(" + row_of("SCALE_INT") +
                                    ").borderLeftStyle"), "dotted")
        self.assertFalse(b.evaluate("document.getElementById('legend-candidate').hidden"))

    def test_the_page_opens_unfolded_to_depth_3(self):
        self.open_cycles()
        self.assertTrue(self.browser.evaluate("document.getElementById('legend-candidate').hidden"))
        rows = self.browser.evaluate(VISIBLE_ROWS)
        with open(os.path.join(self.cycles, "MAIN.TRE"), "rb") as f:
            expected = [row for row in chart_rows(f.read()) if row[1] <= 3]
        self.assertEqual(rows, expected)

    def test_folding_and_unfolding_by_mouse_and_by_the_toolbar(self):
        self.open_cycles()
        b = self.browser
        b.click(row_of("SOLVE") + ".querySelector('.twisty')")
        self.assertEqual([r[0] for r in b.evaluate(VISIBLE_ROWS)],
                         ["MAIN", "INIT", "LOG", "SOLVE", HOSTILE_NAME, "REPORT", "AREA", "LOG",
                          "MISSING"])
        b.click(row_of("SOLVE") + ".querySelector('.twisty')")
        self.assertIn(["DEEP1", 3], b.evaluate(VISIBLE_ROWS))
        b.evaluate("document.getElementById('fold-all').click()")
        self.assertEqual(b.evaluate(VISIBLE_ROWS), [["MAIN", 0]])
        b.evaluate("document.getElementById('depth').value = '1';"
                   "document.getElementById('unfold-to').click()")
        self.assertEqual(b.evaluate(VISIBLE_ROWS),
                         [["MAIN", 0], ["INIT", 1], ["SOLVE", 1], [HOSTILE_NAME, 1],
                          ["REPORT", 1], ["AREA", 1], ["MISSING", 1]])
        # Unfolding to a depth folds what lies deeper, also where it was unfolded before.
        b.evaluate("document.getElementById('unfold-all').click();"
                   "document.getElementById('depth').value = '2';"
                   "document.getElementById('unfold-to').click()")
        self.assertEqual(max(r[1] for r in b.evaluate(VISIBLE_ROWS)), 2)
        self.assertNotIn(["DEEP1", 3], b.evaluate(VISIBLE_ROWS))

    def test_keyboard_moves_folds_and_unfolds_as_in_a_file_tree(self):
        self.open_cycles()
        b = self.browser
        b.click(row_of("MAIN") + ".querySelector('.name')")
        steps = [
            ("ArrowDown", "INIT"), ("ArrowDown", "LOG"), ("ArrowDown", "SOLVE"),
            ("ArrowLeft", "SOLVE"),        # folds SOLVE
            ("ArrowDown", HOSTILE_NAME),   # passes over the folded calls
            ("ArrowUp", "SOLVE"),
            ("ArrowRight", "SOLVE"),       # unfolds SOLVE
            ("ArrowRight", "STEP"),        # its first call
            ("ArrowDown", "SOLVE"),        # STEP's call of SOLVE, a leaf
            ("ArrowLeft", "STEP"),         # a leaf's Left goes to the caller
            ("ArrowLeft", "STEP"),         # folds STEP
            ("ArrowUp", "SOLVE"),
            ("End", "MISSING"),
            ("ArrowUp", "LOG"),            # the last visible line above: AREA's LOG
            ("Home", "MAIN"),
        ]
        for key, name in steps:
            press(b, key)
            self.assertEqual(b.evaluate(SELECTED), name, key)
            self.assertEqual(b.evaluate(FOCUSED_LINE),
                             b.evaluate("Number(document.querySelector('#tree .row.selected')"
                                        ".dataset.line)"))
        self.assertNotIn("DEEP1", [r[0] for r in b.evaluate(VISIBLE_ROWS)])

    def test_search_reveals_a_routine_deep_in_a_folded_branch(self):
        self.open_cycles()
        b = self.browser
        b.evaluate("document.getElementById('fold-all').click()")
        b.evaluate("document.getElementById('search').focus()")
        b.type_text("eep")
        self.assertEqual(b.evaluate("[...document.querySelectorAll('#matches li')]"
                                    ".map(li => li.textContent)"), ["DEEP1", "DEEP2", "DEEP3"])
        b.click("document.querySelectorAll('#matches button')[2]")
        self.assertEqual(b.evaluate(SELECTED), "DEEP3")
        self.assertEqual(b.evaluate("document.getElementById('details-title').textContent"),
                         "DEEP3")
        self.assertIn(["DEEP3", 5], b.evaluate(VISIBLE_ROWS))
        self.assertTrue(b.evaluate(
            "(function () { const r = document.querySelector('#tree .row.selected')"
            ".getBoundingClientRect(); const t = document.getElementById('tree')"
            ".getBoundingClientRect(); return r.top >= t.top && r.bottom <= t.bottom; })()"))
        # Names that begin with the text come first; Enter chooses the first match.
        b.evaluate("const s = document.getElementById('search'); s.value = ''; s.focus()")
        b.type_text("o")
        self.assertEqual(b.evaluate("[...document.querySelectorAll('#matches li')]"
                                    ".map(li => li.textContent)"),
                         ["ORPHAN", "LOG", "REPORT", "SOLVE"])
        b.type_text("g")
        press(b, "Enter")
        self.assertEqual(b.evaluate(SELECTED), "LOG")

    def test_a_link_to_a_repeated_routine_selects_its_expansion(self):
        self.open_cycles()
        b = self.browser
        # MAIN's REPORT comes after SOLVE's, which shows its calls.
        b.click(row_of("REPORT", 1) + ".querySelector('.see')")
        self.assertEqual(b.evaluate(SELECTED), "REPORT")
        self.assertTrue(b.evaluate(SELECTED_HAS_CALLS))
        self.assertEqual(b.evaluate("document.querySelector('#tree .row.selected').dataset.line"),
                         b.evaluate(row_of("REPORT", 0) + ".dataset.line"))
        # Enter on a repeated line follows its link too.
        b.click(row_of("SOLVE", 1) + ".querySelector('.name')")
        self.assertFalse(b.evaluate(SELECTED_HAS_CALLS))
        press(b, "Enter")
        self.assertEqual(b.evaluate(SELECTED), "SOLVE")
        self.assertTrue(b.evaluate(SELECTED_HAS_CALLS))

    def test_details_show_kind_calls_callers_and_reach(self):
        self.open_cycles()
        b = self.browser
        details = ("[document.getElementById('details-title').textContent,"
                   " document.getElementById('d-kind').textContent,"
                   " document.getElementById('d-where').textContent,"
                   " document.getElementById('d-reached').textContent,"
                   " [...document.querySelectorAll('#d-calls li')].map(li => li.textContent),"
                   " [...document.querySelectorAll('#d-callers li')].map(li => li.textContent)]")
        cases = [
            ("LOG", ["LOG", "SUBROUTINE", "UTIL.FOR:25", "yes, MAIN reaches it", [],
                     ["AREA", "DEEP3", "INIT", "REPORT", "STEP", "UNUSED"]]),
            ("SOLVE", ["SOLVE", "SUBROUTINE", "UTIL.FOR:4", "yes, MAIN reaches it",
                       ["STEP", "REPORT"],
                       ["MAIN", "STEP"]]),
            ("MAIN", ["MAIN", "PROGRAM", "MAIN.FOR:1", "yes, MAIN reaches it",
                      ["INIT", "SOLVE", HOSTILE_NAME, "REPORT", "AREA (F)", "MISSING"], []]),
            ("ORPHAN", ["ORPHAN", "SUBROUTINE", HOSTILE_FILE + ":1",
                        "no, MAIN does not reach it", [], []]),
            ("MISSING", ["MISSING", "declared nowhere", "-", "yes, MAIN reaches it", [],
                         ["MAIN"]]),
        ]
        for name, expected in cases:
            with self.subTest(name=name):
                b.evaluate(f"window.callmapPage.selectRoutine({ROUTINE_NUMBER}({name!r}))")
                self.assertEqual(b.evaluate(details), expected)
        # A caller's link selects that routine.
        b.click("[...document.querySelectorAll('#d-callers button')]"
                ".find(e => e.textContent === 'MAIN')")
        self.assertEqual(b.evaluate(SELECTED), "MAIN")
        # The cross-reference lists: not reached, and a routine there shown without a tree line.
        b.click("document.querySelector('[data-list=unreached]')")
        self.assertEqual(b.evaluate("[...document.querySelectorAll('#xref-list li')]"
                                    ".map(li => li.textContent)"), ["ORPHAN", "UNUSED"])
        b.click("document.querySelectorAll('#xref-list button')[1]")
        self.assertEqual(b.evaluate(details),
                         ["UNUSED", "SUBROUTINE", "UTIL.FOR:31", "no, MAIN does not reach it",
                          ["LOG"], []])
        b.click("document.querySelector('[data-list=nowhere]')")
        self.assertEqual(b.evaluate("[...document.querySelectorAll('#xref-list li')]"
                                    ".map(li => li.textContent)"), ["MISSING", HOSTILE_NAME])

    def test_hostile_names_and_file_names_show_as_text(self):
        self.open_cycles()
        b = self.browser
        self.assertEqual(b.evaluate(row_of(HOSTILE_NAME) + ".querySelector('.name').textContent"),
                         HOSTILE_NAME)
        # Nothing of the name became markup: no element but the page's own.
        self.assertEqual(b.evaluate("document.querySelectorAll('#tree b, #tree script').length"
                                    " + document.querySelectorAll('script').length"), 2)
        b.click("document.getElementById('show-files')")
        self.assertEqual(b.evaluate("[...document.querySelectorAll('#xref-list li')]"
                                    ".map(li => li.textContent)"),
                         ["MAIN.FOR", "UTIL.FOR", HOSTILE_FILE])
        self.assertEqual(b.evaluate("document.getElementById('command').textContent"),
                         "callmap main -EF -F --prune --html")
        b.evaluate("document.getElementById('search').focus()")
        b.type_text("</")
        self.assertEqual(b.evaluate("document.querySelector('#matches li').textContent"),
                         HOSTILE_NAME)

    def test_bytes_above_127_show_as_latin_1(self):
        directory = os.path.join(self.work, "latin1")
        os.makedirs(directory)
        # A file name of the Latin-1 bytes E9 74 E9, as a code-page system writes it.
        with open(os.path.join(os.fsencode(directory), b"\xe9t\xe9.FOR"), "wb") as f:
            f.write(b"      SUBROUTINE OTHER\r\n      END\r\n")
        chart(directory, {"MAIN.FOR": ["      PROGRAM MAIN", "      CALL CAF\xc9\xff", "      END"]},
              ["main", "-EF", "--html"])
        self.open(directory, "MAIN.html")
        self.assertEqual(self.browser.evaluate(VISIBLE_ROWS), [["MAIN", 0], ["CAF\u00c9\u00ff", 1]])
        self.browser.click("document.getElementById('show-files')")
        self.assertEqual(self.browser.evaluate("[...document.querySelectorAll('#xref-list li')]"
                                               ".map(li => li.textContent)"),
                         ["MAIN.FOR", "\u00e9t\u00e9.FOR"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--callmap", required=True)
    options, rest = parser.parse_known_args()
    global CALLMAP
    CALLMAP = os.path.abspath(options.callmap)
    if headless_browser.find_browser() is None:
        if os.environ.get("CALLMAP_REQUIRE_BROWSER"):
            print("chromium not found, and CALLMAP_REQUIRE_BROWSER asks for the browser tests")
            sys.exit(1)
        print("chromium not found: the browser tests are skipped (Debian: apt-get install chromium)")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
