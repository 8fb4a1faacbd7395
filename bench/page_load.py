"""Benchmark case of the --html page at library scale: the whole reference linear-algebra library
with its test programs (the folders of FOLDERS) charted from one program that calls every
routine, opened in headless Chromium. Measures the time from navigation to the page's first screen (the tree
unfolded to depth 3 and painted) and the time a search takes to list its matches, each the
median of a few loads.

    python3 bench/page_load.py --callmap build/release/callmap --lapack /path/to/lapack [--runs 5]

Skips with a message (exit status 0) where the library or the browser is not at hand.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
import headless_browser  # noqa: E402

FIRST_SCREEN_GOAL_MS = 1000
SEARCH_GOAL_MS = 100
# Searches of one, two and three letters and a whole name: the short ones match the most.
SEARCHES = ["d", "ge", "trf", "DGETRF"]


FOLDERS = ["SRC", "BLAS/SRC", "INSTALL", "TESTING/MATGEN", "TESTING/LIN", "TESTING/EIG"]


def library_options(lapack):
    return (["--fixed-form", "--ext=f,F", "--unlimited", "-F"] +
            [f"--dir={os.path.join(lapack, folder)}" for folder in FOLDERS])


def write_program(work, callmap, lapack):
    """ALLCALL, calling every SUBROUTINE and referring to every FUNCTION the library declares."""
    with open(os.path.join(work, "allcall.f"), "w") as f:
        f.write("      PROGRAM ALLCALL\n      END\n")
    subprocess.run([callmap, "allcall", "--json"] + library_options(lapack), cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "ALLCALL.json")) as f:
        graph = json.load(f)
    lines = ["      PROGRAM ALLCALL"]
    for routine in graph["routines"]:
        name = routine["name"]
        if name == "ALLCALL" or not re.fullmatch(r"[A-Z][A-Z0-9_]*", name):
            continue
        if routine["kind"] == "FUNCTION":
            lines.append(f"      X = {name}(1)")
        elif routine["kind"] == "SUBROUTINE":
            lines.append(f"      CALL {name}")
    lines.append("      END")
    with open(os.path.join(work, "allcall.f"), "w") as f:
        f.write("\n".join(lines) + "\n")


def measure(browser, page):
    browser.open(page)
    first_screen = browser.evaluate(
        "new Promise(done => requestAnimationFrame(() => setTimeout(() =>"
        " done(performance.now()), 0)))")
    searches = {}
    for text in SEARCHES:
        searches[text] = browser.evaluate(
            "(function () { const s = document.getElementById('search');"
            f" const start = performance.now(); s.value = {json.dumps(text)};"
            " s.dispatchEvent(new Event('input'));"
            " document.body.offsetHeight;"  # the layout of the list counts too
            " return performance.now() - start; })()")
    # Choosing the last match of the last search: the path to it unfolds, it is selected.
    choose = browser.evaluate(
        "(function () { const start = performance.now();"
        " document.querySelector('#matches button').click(); document.body.offsetHeight;"
        " return performance.now() - start; })()")
    unfold_all = browser.evaluate(
        "(function () { const start = performance.now();"
        " document.getElementById('unfold-all').click(); document.body.offsetHeight;"
        " return performance.now() - start; })()")
    return first_screen, searches, choose, unfold_all


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--callmap", required=True)
    parser.add_argument("--lapack", default=os.environ.get("CALLMAP_LAPACK", ""))
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if not options.lapack or not os.path.isdir(os.path.join(options.lapack, "SRC")):
        print("page_load: no library given (--lapack DIR): the case is skipped")
        return
    if headless_browser.find_browser() is None:
        print("page_load: chromium not found: the case is skipped")
        return
    callmap = os.path.abspath(options.callmap)
    work = tempfile.mkdtemp(prefix="callmap-page-bench-")
    try:
        write_program(work, callmap, os.path.abspath(options.lapack))
        subprocess.run([callmap, "allcall", "--prune", "--html", "--json"] +
                       library_options(os.path.abspath(options.lapack)), cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "ALLCALL.json")) as f:
            graph = json.load(f)
        page = os.path.join(work, "ALLCALL.html")
        with open(page, "rb") as f:
            size = len(f.read())
        runs = []
        with headless_browser.Browser() as browser:
            for _ in range(options.runs):
                runs.append(measure(browser, page))
            lines = browser.evaluate("window.callmapPage.lines")
        first = statistics.median(r[0] for r in runs)
        pairs = {(c["caller"], c["callee"]) for c in graph["calls"]}
        print(f"page of {len(graph['routines'])} routines, {len(pairs)} caller-callee pairs "
              f"({len(graph['calls'])} call sites), {lines} tree lines, {size / 1e6:.1f} MB; "
              f"median of {options.runs} loads")
        print(f"| first screen | {first:.0f} ms | goal <= {FIRST_SCREEN_GOAL_MS} ms"
              f"{' (missed)' if first > FIRST_SCREEN_GOAL_MS else ''} |")
        for text in SEARCHES:
            t = statistics.median(r[1][text] for r in runs)
            print(f"| search {text!r} | {t:.1f} ms | goal <= {SEARCH_GOAL_MS} ms"
                  f"{' (missed)' if t > SEARCH_GOAL_MS else ''} |")
        print(f"| choosing {SEARCHES[-1]!r} | {statistics.median(r[2] for r in runs):.1f} ms | - |")
        print(f"| unfold all | {statistics.median(r[3] for r in runs):.0f} ms | - |")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
