#!/usr/bin/env python3
"""Checks callmap's call graph views of a program against its sources and its own DOT file.

  graph_views_check.py --callmap BIN [--options OPTS] [--callers NAME]... [--callers-all]
                       FOLDER PROGRAM

Charts PROGRAM in a copy of FOLDER (every file of it, subfolders too) with
`OPTS --xref --json --dot --prune` (OPTS without -N and --exclude) and checks:

- every routine's file:line holds its declaration (the kind's keyword, or PROCEDURE, and the
  name, of a qualified name its last part), and
  every call's file:line holds the callee's name (of a "%NAME" binding, the binding's name), or
  a binding, a generic name or a renamed USE name that resolves to it;
- the distinct caller-callee pairs of the reached routines' calls (a candidate's pair that of
  its caller and the candidate, the DOT file's line of the generic passed through), the calls of declarations
  that are not used left out, and a routine's calls of itself in files read by the historical
  rules, are the DOT file's edges;
- declaredNowhere is the set of callees that no routine carries; the routines not reached are
  the used ones less the reached ones; declaredMoreThanOnce the names of several routines;
- the XRF file holds a line for each routine, each call site and each list entry.

Then, for each --callers NAME (with --callers-all: every routine used and every name declared
nowhere), charts `NAME --callers --prune` (with OPTS) and checks that the
chart names exactly the routines from which NAME is reachable through the stored calls (and
the lines of generics and bindings it shows between a caller and its candidates).
Exit status 0 when everything holds, 1 when not (each difference printed).
"""

import argparse
import json
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

FREE_FORM_EXTENSIONS = {".f90", ".f95", ".f03", ".f08", ".f18"}
KEYWORDS = {"PROGRAM": "PROGRAM", "SUBROUTINE": "SUBROUTINE", "FUNCTION": "FUNCTION",
            "ENTRY": "ENTRY"}


def run(callmap, work, args):
    result = subprocess.run([callmap] + args, cwd=work, capture_output=True)
    if result.returncode != 0:
        sys.exit(f"callmap {' '.join(args)} failed:\n" + result.stdout.decode("latin-1"))


def file_lines(work, cache, name):
    if name not in cache:
        data = (work / name.encode("latin-1").decode("latin-1")).read_bytes()
        cache[name] = data.decode("latin-1").split("\n")
    return cache[name]


def holds_word(line, word):
    """Whether the line holds the word as a whole word, letter case not counting."""
    return re.search(r"(?<![A-Za-z0-9_])" + re.escape(word) + r"(?![A-Za-z0-9_])", line,
                     re.IGNORECASE) is not None


def dot_edges(text):
    """The DOT file's caller-callee pairs, a generic's or binding's line passed through: its
    caller's edge stands for one edge to each of its candidates (its dotted edges)."""
    edges, candidates = set(), {}
    for a, b, style in re.findall(
            r'^  "((?:[^"\\]|\\.)*)" -> "((?:[^"\\]|\\.)*)"(?: \[style=(\w+))?', text,
            re.MULTILINE):
        if style == "dotted":
            candidates.setdefault(a, set()).add(b)
        else:
            edges.add((a, b))
    return {(a, c) for a, b in edges for c in candidates.get(b, {b})}


def base_name(name):
    """The last part of a qualified name (INIT of SCENE_MOD::INIT), or of a binding's line."""
    return re.split(r"::|%", name)[-1]


def resolved_names(work):
    """The names a statement may write for a procedure of another name: generic interfaces,
    bindings and GENERIC bindings, and the local names of USE renames."""
    names = set()
    patterns = [r"^\s*interface\s+(\w+)", r"^\s*generic\s*(?:,[^:]*)?::\s*(\w+)",
                r"^\s*procedure\b[^!]*::\s*(\w+)\s*=>", r"(\w+)\s*=>\s*\w+"]
    for path in work.rglob("*"):
        if path.suffix.lower() not in FREE_FORM_EXTENSIONS:
            continue
        for line in path.read_text(encoding="latin-1").split("\n"):
            for p in patterns:
                names |= {m.upper() for m in re.findall(p, line, re.IGNORECASE)}
    return names


def chart_names(text):
    """The names of a chart's tree lines and its header's root."""
    names = set()
    lines = text.split("\r\n")
    names.add(lines[2].strip())
    for line in lines[4:]:
        m = re.search(r"(?:\|-|\\-|\xc3\xc4|\xc0\xc4)(\S+)", line)
        if m:
            names.add(m.group(1))
    return names


def check_graph(args, work, options):
    failures = []
    run(args.callmap, work, [args.program] + options + ["--xref", "--json", "--dot", "--prune"])
    stem = args.program.upper() if "-L" not in [o.upper() for o in options] else args.program
    graph = json.loads((work / f"{stem}.json").read_text(encoding="utf-8"))
    xref = (work / f"{stem}.XRF").read_text(encoding="latin-1").split("\n")
    dot = (work / f"{stem}.DOT").read_text(encoding="latin-1")
    cache = {}
    aliases = resolved_names(work)

    for r in graph["routines"]:
        line = file_lines(work, cache, r["file"])[r["line"] - 1]
        # A separate module procedure's body is declared by MODULE PROCEDURE.
        keyword = holds_word(line, KEYWORDS[r["kind"]]) or holds_word(line, "PROCEDURE")
        if not (keyword and holds_word(line, base_name(r["name"]))):
            failures.append(f"declaration not at {r['file']}:{r['line']}: {r['kind']} {r['name']}")
        state = "not used" if not r["used"] else "reached" if r["reached"] else "not reached"
        entry = f"{r['name']} {r['kind']} {r['file']}:{r['line']} {state}"
        if entry not in xref:
            failures.append(f"XRF lacks: {entry}")
    for c in graph["calls"]:
        line = file_lines(work, cache, c["file"])[c["line"] - 1]
        # A call resolved through a generic, a binding or a renamed USE names that instead.
        written = holds_word(line, base_name(c["callee"])) or "%" in line or any(
            holds_word(line, a) for a in aliases)
        if not written:
            failures.append(f"call not at {c['file']}:{c['line']}: {c['caller']} -> {c['callee']}")
        place = f"{c['file']}:{c['line']}"
        verb = " calls " if c["kind"] == "CALL" else " references "
        via = ""
        if c.get("candidate"):
            verb = " may call " if c["kind"] == "CALL" else " may reference "
            via = " through " + c["via"]
        if not any(l.startswith(c["caller"] + verb + c["callee"] + via + " at ") and
                   place in l.split() for l in xref):
            failures.append(f"XRF lacks the site {place} of {c['caller']} -> {c['callee']}")

    routines = graph["routines"]
    declared = {r["name"] for r in routines}
    reached_calls = set()
    # The calls of each routine: they follow the routines' order, so a routine's are found by
    # counting; a caller's name alone would mix two declarations of one name.
    calls = graph["calls"]
    by_caller = {}
    for c in calls:
        by_caller.setdefault(c["caller"], []).append(c)
    for r in routines:
        if not (r["reached"] and r["used"]):
            continue
        for c in by_caller.get(r["name"], []):
            # A routine's call of itself is charted, with --prune, but for files read by the
            # historical rules.
            own = c["callee"] == c["caller"]
            if own and historical(c["file"], options):
                continue
            if place_in_routine(c, r, routines):
                reached_calls.add((c["caller"], c["callee"]))
    # The chart shows an entry's calls below the entry's name.
    holders = {r["name"]: r["entryOf"] for r in routines if r["kind"] == "ENTRY" and r["used"]}
    edges = {(holders.get(a, a), b) for a, b in dot_edges(dot)}
    for missing in sorted(reached_calls - edges):
        failures.append(f"a call of a reached routine is no DOT edge: {missing}")
    for extra in sorted(edges - reached_calls):
        failures.append(f"a DOT edge is no call of a reached routine: {extra}")

    nowhere = {c["callee"] for c in calls} - declared
    if set(graph["declaredNowhere"]) != nowhere:
        failures.append(f"declaredNowhere {sorted(graph['declaredNowhere'])} != {sorted(nowhere)}")
    not_reached = {(r["name"], r["file"], r["line"]) for r in routines
                   if r["used"] and not r["reached"]}
    listed = set()
    for l in xref:
        m = re.match(r"not reached: (\S+) \S+ (.*):(\d+)$", l)
        if m:
            listed.add((m.group(1), m.group(2), int(m.group(3))))
    if listed != not_reached:
        failures.append(f"XRF not reached {sorted(listed)} != {sorted(not_reached)}")
    counts = {}
    for r in routines:
        counts[r["name"]] = counts.get(r["name"], 0) + 1
    twice = {n for n, k in counts.items() if k > 1}
    if set(graph["declaredMoreThanOnce"]) != twice:
        failures.append(f"declaredMoreThanOnce {graph['declaredMoreThanOnce']} != {sorted(twice)}")
    for n in graph["declaredNowhere"]:
        if not any(l.startswith(f"declared nowhere: {n} ") for l in xref):
            failures.append(f"XRF lacks declared nowhere: {n}")
    return graph, failures


def historical(file, options):
    """Whether the file is read by the historical rules: neither --fixed-form nor free form."""
    if "--fixed-form" in [o.lower() for o in options]:
        return False
    return Path(file).suffix.lower() not in FREE_FORM_EXTENSIONS


def place_in_routine(call, routine, routines):
    """Whether the call belongs to this declaration of its caller's name. A name declared once
    has all the calls of its name (a file's calls before its first declaration belong to the
    routine declared last before it, in the file read before); of a name declared more than
    once, a declaration has the calls in its file after it and before the file's next one."""
    if sum(1 for r in routines if r["name"] == routine["name"]) == 1:
        return True
    if call["file"] != routine["file"] or call["line"] < routine["line"]:
        return False
    later = [r["line"] for r in routines
             if r["file"] == routine["file"] and r["line"] > routine["line"]]
    return not later or call["line"] < min(later)


def check_callers(args, work, options, graph, name):
    run(args.callmap, work, [name] + options + ["--callers", "--prune"])
    stem = name.upper() if "-L" not in [o.upper() for o in options] else name
    shown = chart_names((work / f"{stem}.TRE").read_bytes().decode("latin-1"))
    # Who reaches NAME through the stored calls: those of used declarations, self-calls aside.
    callers_of = {}
    for r in graph["routines"]:
        if not r["used"]:
            continue
        for c in graph["calls"]:
            if c["caller"] == r["name"] and c["callee"] != c["caller"] and \
                    place_in_routine(c, r, graph["routines"]):
                callers_of.setdefault(c["callee"], set()).add(c["caller"])
    # A call of an ENTRY name enters the routine holding it.
    for r in graph["routines"]:
        if r["kind"] == "ENTRY" and r["used"]:
            holder = r["entryOf"]
            callers_of.setdefault(holder, set()).update(
                caller for caller in callers_of.get(r["name"], ()) if caller != holder)
    reaching = {name.upper()}
    todo = [name.upper()]
    while todo:
        for caller in callers_of.get(todo.pop(), ()):
            if caller not in reaching:
                reaching.add(caller)
                todo.append(caller)
    # The chart passes through the lines of generics and bindings that it shows between a
    # caller and its candidates.
    lines = {c["via"] for c in graph["calls"] if c.get("candidate")}
    if shown - lines != reaching:
        return [f"--callers {name}: shown {sorted(shown - lines - reaching)} too many, "
                f"{sorted(reaching - shown)} missing"]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--callmap", required=True)
    parser.add_argument("--options", default="")
    parser.add_argument("--callers", action="append", default=[])
    parser.add_argument("--callers-all", action="store_true",
                        help="check the callers chart of every name the graph holds")
    parser.add_argument("folder")
    parser.add_argument("program")
    args = parser.parse_args()
    args.callmap = str(Path(args.callmap).resolve())
    options = shlex.split(args.options)
    with tempfile.TemporaryDirectory(prefix="graph_views_check.") as scratch:
        work = Path(scratch) / "src"
        shutil.copytree(args.folder, work)
        graph, failures = check_graph(args, work, options)
        names = list(args.callers)
        if args.callers_all:
            names += sorted({r["name"] for r in graph["routines"] if r["used"]} |
                            set(graph["declaredNowhere"]))
        for name in names:
            failures += check_callers(args, work, options, graph, name)
    for f in failures:
        print(f)
    print(f"{args.program}: {len(graph['routines'])} routines, {len(graph['calls'])} calls, "
          f"{len(failures)} differences")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
