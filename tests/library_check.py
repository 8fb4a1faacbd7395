#!/usr/bin/env python3
"""Compares the chart of a whole library with the call graph that gfortran works out, per caller.

  library_check.py --callmap BIN [--cache DIR] [--jobs N] ROOT FOLDER...

Every Fortran source of each FOLDER (relative to ROOT) is compiled alone with
`gfortran -O0 -fcallgraph-info -fdump-fortran-original -c`, up to N (default 6) at a time, in
rounds so that the users of a module follow it (a file that fails is tried again as long as a
round makes progress). What the compiler gives for a file is kept in the cache directory
(default: a scratch directory), keyed by the file's contents, so a second run compiles only
what changed. A file that never compiles is named and left out.

Then callmap charts, in a scratch directory, one generated program that CALLs every routine
the library defines in one file only, with
`--fixed-form --ext=f,f90 --unlimited --prune -F --dot` and each FOLDER as a `--dir`; with
`--prune` every routine's calls stand once in the DOT file. The edges are compared per caller,
over the callers that one file defines (of several, the chart charts the first, the compiler
each one): the CALL edges, and the function references to routines that the library defines.
An ENTRY is the routine that holds it: the compiler's own calls from an entry to the routine's
body are no edges. Calls that the compiler resolves to a name the statement does not hold (a
generic interface) and intrinsic subroutines are set aside, as in callgraph_check.py. An edge
of the chart that the compiler lacks counts as right when the caller's text holds a live CALL
of that name: the compiler drops a call after a RETURN, or under a `.FALSE.` PARAMETER, even
at -O0.

Prints recall and precision and the edges that differ. Exit status: 0 when both are at least
the threshold (default 0.999), 1 when one is lower (or callmap fails), 2 when no source
compiles or the arguments are wrong, 77 when gfortran is missing.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import callgraph_check as cc  # noqa: E402

OPTIONS = ["--fixed-form", "--ext=f,f90", "--unlimited", "--prune", "-F", "--dot"]
PROGRAM = "LIBRARY_CALLS"  # the generated program's name, which a library is unlikely to use
ENTRY_MASTER = re.compile(r"master\.[0-9]+\.([a-z][a-z0-9_]*)_")
PROGRAM_STATEMENT = re.compile(r"\s*program\s+([a-z]\w*)\s*$", re.I)


# ---- Compiling -------------------------------------------------------------------------------

def library_sources(root, folders):
    """[(folder, name)] of every Fortran source in the folders, in the folders' order."""
    return [(folder, name) for folder in folders
            for name in cc.source_files(os.path.join(root, folder))]


def compile_one(gfortran, source, cache):
    """Compiles one source; returns its record {"ci", "kinds"} or None when it fails."""
    folder, name = os.path.split(source)
    with tempfile.TemporaryDirectory(dir=cache) as out:
        command = [gfortran, "-O0", "-fcallgraph-info", "-fdump-fortran-original", "-c", name,
                   "-J", os.path.join(cache, "mod"), "-o", os.path.join(out, "x.o")]
        if os.path.splitext(name)[1][1:2] == "F":  # .F, .F90: preprocessed
            command.insert(1, "-cpp")
        run = subprocess.run(command, cwd=folder, capture_output=True, text=True,
                             errors="replace")
        if run.returncode != 0:
            return None
        with open(os.path.join(out, "x.ci"), encoding="utf-8", errors="replace") as ci:
            return {"ci": ci.read(),
                    "kinds": {k: sorted(v) for k, v in cc.procedure_kinds(run.stdout).items()}}


def compile_library(gfortran, root, sources, cache, jobs, log):
    """{(folder, name): record} for every source that compiles; the others are named."""
    os.makedirs(os.path.join(cache, "mod"), exist_ok=True)
    records, pending = {}, []
    for source in sources:
        path = os.path.join(root, *source)
        with open(path, "rb") as f:
            digest = hashlib.sha1(f.read()).hexdigest()
        entry = os.path.join(cache, "records", digest + ".json")
        if os.path.exists(entry):
            with open(entry, encoding="utf-8") as f:
                records[source] = json.load(f)
        else:
            pending.append((source, path, entry))
    os.makedirs(os.path.join(cache, "records"), exist_ok=True)
    print(f"{len(sources)} sources, {len(records)} from the cache, {len(pending)} to compile",
          file=log, flush=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        while pending:
            results = list(pool.map(lambda p: compile_one(gfortran, p[1], cache), pending))
            failed = []
            for (source, path, entry), record in zip(pending, results):
                if record is None:
                    failed.append((source, path, entry))
                    continue
                records[source] = record
                with open(entry, "w", encoding="utf-8") as f:
                    json.dump(record, f)
            print(f"round: {len(pending) - len(failed)} compiled, {len(failed)} failed",
                  file=log, flush=True)
            if len(failed) == len(pending):
                break
            pending = failed
    for source, _, _ in pending:
        print(f"does not compile: {'/'.join(source)}", file=log)
    return records


# ---- The compiler's graph ----------------------------------------------------------------------

def program_name(path):
    """The name of the first PROGRAM statement of a source, in capitals, or None."""
    fixed = cc.is_fixed_form(path)
    with open(path, encoding="latin-1") as f:
        for line in source_lines(f.read(), fixed):
            if fixed and cc.fixed_comment(line):
                continue
            if m := PROGRAM_STATEMENT.match(line[6:72] if fixed else line):
                return m[1].upper()
    return None


def source_lines(text, fixed):
    """The lines of a source as the fixed-form rules read them: a line that begins with # is a
    comment line, and the tab format's lines are put in their columns."""
    lines = text.splitlines()
    if not fixed:
        return lines
    out = []
    for line in lines:
        if line[:1] == "#":
            line = ""
        elif "\t" in line[:6]:
            label, _, rest = line.partition("\t")
            mark = rest[:1] if rest[:1] in "123456789" and rest[:1] else " "
            line = label.ljust(5) + mark + (rest[1:] if mark != " " else rest)
        out.append(line.replace("\t", " "))
    return out


def symbol_name(title, program):
    """A gfortran symbol's Fortran name, unqualified as the chart names it (a module procedure
    by its own name); the body of a routine with ENTRYs is the routine."""
    if m := ENTRY_MASTER.fullmatch(title.rsplit(":", 1)[-1]):
        return m[1].upper()
    name = cc.fortran_name(title, program or "")
    return cc.base_name(name) if name else None


class Library:
    """What the compiler says of the library: who defines what, and the edges per caller."""

    def __init__(self, root, records):
        self.files = {}  # NAME: {sources that define it}
        self.kinds = {}  # NAME: {CALL and/or REF}
        self.entry_of = {}  # ENTRY name: the routine that holds it
        self.raw = []  # (source, caller, callee, site)
        for source, record in records.items():
            path = os.path.join(root, *source)
            program = program_name(path) if "MAIN__" in record["ci"] else None
            nodes, edges = cc.parse_vcg(record["ci"])
            for title, defined in nodes.items():
                name = symbol_name(title, program)
                if defined and name and not ENTRY_MASTER.fullmatch(title.rsplit(":", 1)[-1]):
                    self.files.setdefault(name, set()).add(source)
            for name, kinds in record["kinds"].items():
                self.kinds.setdefault(name, set()).update(kinds)
            for caller_title, callee_title, site in edges:
                caller, callee = symbol_name(caller_title, program), symbol_name(callee_title,
                                                                                 program)
                if caller is None:
                    continue
                if ENTRY_MASTER.fullmatch(callee_title.rsplit(":", 1)[-1]):
                    if caller != callee:
                        self.entry_of[caller] = callee  # an entry's way into the body
                    continue
                self.raw.append((source, caller, callee_title, callee, site))

    def defined_once(self):
        return {name for name, files in self.files.items() if len(files) == 1}


def compiler_edges(library, root, callers):
    """({(caller, callee, kind)} over the callers, {edge: why set aside}, resolved sites)."""
    edges, aside, resolved = set(), {}, {}
    sources = {}
    for source, caller, callee_title, callee, site in library.raw:
        caller = library.entry_of.get(caller, caller)
        if caller not in callers:
            continue
        folder = os.path.join(root, source[0])
        reader = sources.setdefault(folder, cc.Sources(folder))
        if callee is None:
            if callee_title == cc.INDIRECT_CALL and site:
                resolved.setdefault(caller, []).append(reader.statement_code(site))
            continue
        kind = cc.REF if library.kinds.get(callee) == {cc.REF} else cc.CALL
        if kind == cc.REF and callee not in library.files:
            continue
        code = reader.statement_code(site)
        edge = (caller, callee, kind)
        if code is None or callee in cc.site_words(code)[0]:
            edges.add(edge)
        else:
            aside[edge] = "statement names another"
            resolved.setdefault(caller, []).append(code)
    return edges, {e: why for e, why in aside.items() if e not in edges}, resolved


# ---- Live CALL statements ----------------------------------------------------------------------

UNIT_HEAD = re.compile(
    r"\s*(?:(?:recursive|pure|elemental|impure|module|non_recursive)\s+)*"
    r"(?:(?:integer|real|logical|complex|double\s*precision|double\s*complex|character)"
    r"\s*(?:\*\s*\w+|\*\s*\(\s*\*\s*\))?\s*)?"
    r"(program|subroutine|function|entry)\s+([a-z]\w*)", re.I)
CALL_STATEMENT = re.compile(r"\s*(?:\d+\s+)?(?:if\s*\(.*\)\s*)?call\s*([a-z]\w*)", re.I)


def live_calls(path):
    """{routine: {names of its CALL statements}} of a source's live text (comments out)."""
    with open(path, encoding="latin-1") as f:
        lines = source_lines(f.read(), cc.is_fixed_form(path))
    codes, seen = cc.statements(lines, cc.is_fixed_form(path)), set()
    calls, current = {}, None
    for index in sorted(codes):
        code = codes[index]
        if id(code) in seen:  # the statement's other lines
            continue
        seen.add(id(code))
        if (m := UNIT_HEAD.match(code)) and m[1].lower() != "entry":
            current = m[2].upper()
        elif current and (m := CALL_STATEMENT.match(code)):
            calls.setdefault(current, set()).add(m[1].upper())
    return calls


# ---- The chart ---------------------------------------------------------------------------------

def chart_library(callmap, root, folders, routines, work):
    """Charts the generated program over the library; returns the DOT file's text."""
    chart = os.path.join(work, "chart")
    os.makedirs(chart)
    with open(os.path.join(chart, PROGRAM.lower() + ".f"), "w", encoding="latin-1") as f:
        f.write(f"      PROGRAM {PROGRAM}\n")
        for name in sorted(routines):
            f.write(f"      CALL {name}\n")
        f.write("      END\n")
    command = [callmap, PROGRAM] + OPTIONS + [f"--dir={os.path.join(root, d)}" for d in folders]
    run = subprocess.run(command, cwd=chart, capture_output=True)
    if run.returncode != 0:
        sys.stdout.write(run.stdout.decode("latin-1")[-4000:] + run.stderr.decode("latin-1"))
        raise cc.ChartError(f"callmap ended with status {run.returncode}")
    with open(os.path.join(chart, PROGRAM + ".DOT"), encoding="latin-1") as f:
        return f.read()


def compare_library(library, root, dot):
    """Prints the comparison; returns (recall, precision)."""
    callers = library.defined_once() - library.entry_of.keys()
    compiler, aside, resolved = compiler_edges(library, root, callers)
    chart = set()
    for caller, callee, kind in cc.parse_dot(dot):
        caller, callee = cc.base_name(caller), cc.base_name(callee)
        caller = library.entry_of.get(caller, caller)
        if caller not in callers:
            continue
        edge = (caller, callee, kind)
        if callee in cc.INTRINSIC_SUBROUTINES and callee not in library.files:
            aside[edge] = "intrinsic subroutine"
        elif edge not in compiler and any(callee in words for code in resolved.get(caller, [])
                                          for words in cc.site_words(code)):
            aside[edge] = "resolved by the compiler"
        else:
            chart.add(edge)
    live, extra = {}, set()
    for edge in chart - compiler:
        caller, callee, kind = edge
        (source,) = library.files[caller]
        path = os.path.join(root, *source)
        if path not in live:
            live[path] = live_calls(path)
        if kind == cc.CALL and callee in live[path].get(caller, set()):
            extra.add(edge)
    cc.print_aside("Set aside:", aside.items())
    if extra:
        print("In the chart and in a live CALL statement, not in the compiler's graph:")
        for edge in sorted(extra):
            print("  " + cc.arrow(edge))
    print(f"callers: {len(callers)} defined in one file")
    return cc.compare(compiler | extra, chart)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root")
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--callmap", required=True, help="the callmap binary")
    parser.add_argument("--cache", help="where the compiler's output is kept between runs")
    parser.add_argument("--jobs", type=int, default=6, help="compilers run at a time")
    parser.add_argument("--threshold", type=float, default=0.999)
    parser.add_argument("--gfortran", default="gfortran")
    args = parser.parse_args(argv)
    if shutil.which(args.gfortran) is None:
        print(f"{args.gfortran} not found: check skipped")
        return 77
    root = os.path.abspath(args.root)
    with tempfile.TemporaryDirectory(prefix="library_check.") as work:
        cache = os.path.abspath(args.cache) if args.cache else os.path.join(work, "cache")
        os.makedirs(cache, exist_ok=True)
        sources = library_sources(root, args.folders)
        records = compile_library(args.gfortran, root, sources, cache, args.jobs, sys.stdout)
        if not records:
            print("No source compiles.")
            return 2
        library = Library(root, records)
        routines = library.defined_once() - {PROGRAM}
        try:
            dot = chart_library(os.path.abspath(args.callmap), root, args.folders, routines,
                                work)
        except cc.ChartError as e:
            print(e)
            return 1
    print(f"{root}: {' '.join(args.folders)}; callmap {PROGRAM} {' '.join(OPTIONS)} --dir=...")
    recall, precision = compare_library(library, root, dot)
    return 0 if recall >= args.threshold and precision >= args.threshold else 1


if __name__ == "__main__":
    sys.exit(main())
