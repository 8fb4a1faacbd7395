#!/usr/bin/env python3
"""Compares the call graph in callmap's DOT file with the one gfortran works out.

  callgraph_check.py --callmap BIN [--options OPTS] [--library DIR]... FOLDER [PROGRAM]
  callgraph_check.py --dot-file FILE [--options OPTS] FOLDER PROGRAM
  callgraph_check.py --compiler-only FOLDER PROGRAM

Every Fortran source of FOLDER and of each --library folder is compiled in a scratch directory
with `gfortran -O0 -fcallgraph-info -fdump-fortran-original -c`, modules and submodules before
the files that use them (files that still fail are compiled again as long as a round makes
progress; a free-form file with `#` lines is preprocessed). The `.ci` files (VCG) give the
caller-callee edges between the compiler's symbols, which are mapped back to Fortran names
qualified as callmap qualifies them (`DENSE_LAYER_M::FORWARD`, an internal procedure by its
host, an external procedure plain); the parse-tree dump tells functions from subroutines.
Then callmap charts PROGRAM (without it: every main program of FOLDER, one after the other,
then the totals) in a copy of FOLDER with OPTS (default
`--ext=f90,F90 --unlimited --prune --dot`; `--dot` is added when missing, and `--dir` for
each library), and the edges of its `<PROGRAM>.DOT` are compared with the compiler's. A plain
name of the chart stands for the one procedure of the compiler that bears it.

- Without -F among OPTS the compiler's graph holds the calls of subroutines; with -F also the
  references to functions that the sources define (a chart edge drawn dashed must be such a
  reference, a solid one a subroutine call). For recall it is cut down to what the main
  program reaches.
- A chart line that names a generic or a binding whose procedure the sources leave open is a
  node with dotted edges to its candidates. Each candidate is a candidate line of its caller:
  it counts for recall, not for precision, and is reported apart (how many the compiler calls
  from that caller, how many more an indirect call of the caller naming the binding may reach).
- Set aside on both sides: calls of intrinsic subroutines, a `%NAME` leaf (a binding that no
  file read declares), what the chart reaches only through set-aside edges, and a routine's
  call of itself unless OPTS hold --prune and the caller's file is free form or OPTS hold
  --fixed-form (only then does the chart show it). With --textual also the
  edges that the compiler resolves to another name than the statement names (a generic, a
  type-bound procedure, a renamed USE): the comparison for charts that do not resolve names.

Prints recall (the compiler's edges found as resolved or candidate lines) and precision (the
resolved lines that the compiler's whole graph holds) and the edges that differ. Exit status:
0 when both are at least the threshold (0.99 by default), 1 when one is lower (or callmap
fails), 2 when the sources do not compile or the arguments are wrong, 77 when gfortran is
missing.
"""

import argparse
import concurrent.futures
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

THRESHOLD = 0.99
DEFAULT_OPTIONS = "--ext=f90,F90 --unlimited --prune --dot"
FIXED_FORM_EXTENSIONS = {".f", ".for", ".f77", ".ftn"}
FREE_FORM_EXTENSIONS = {".f90", ".f95", ".f03", ".f08", ".f18"}
# The intrinsic subroutines of the standard (and common GNU ones): the compiler calls its
# runtime for them, or expands them in place, so no edge of its graph names them.
INTRINSIC_SUBROUTINES = {
    "ATOMIC_ADD", "ATOMIC_AND", "ATOMIC_CAS", "ATOMIC_DEFINE", "ATOMIC_FETCH_ADD",
    "ATOMIC_FETCH_AND", "ATOMIC_FETCH_OR", "ATOMIC_FETCH_XOR", "ATOMIC_OR", "ATOMIC_REF",
    "ATOMIC_XOR", "CO_BROADCAST", "CO_MAX", "CO_MIN", "CO_REDUCE", "CO_SUM", "CPU_TIME",
    "DATE_AND_TIME", "EVENT_QUERY", "EXECUTE_COMMAND_LINE", "GET_COMMAND",
    "GET_COMMAND_ARGUMENT", "GET_ENVIRONMENT_VARIABLE", "MOVE_ALLOC", "MVBITS", "RANDOM_INIT",
    "RANDOM_NUMBER", "RANDOM_SEED", "SYSTEM_CLOCK", "ABORT", "EXIT", "FLUSH"}

CALL, REF = "call", "ref"  # an edge's kind: a subroutine call or a function reference


# ---- The compiler's side -------------------------------------------------------------------

def source_files(folder):
    """The Fortran sources of a folder, sorted."""
    return sorted(name for name in os.listdir(folder)
                  if os.path.splitext(name)[1].lower() in FIXED_FORM_EXTENSIONS
                  | FREE_FORM_EXTENSIONS and os.path.isfile(os.path.join(folder, name)))


UNIT_MODULE = re.compile(r"\s*module\s+(?!procedure\b|subroutine\b|function\b)(\w+)\s*$", re.I)
UNIT_SUBMODULE = re.compile(r"\s*submodule\s*\(\s*(\w+)\s*(?::\s*(\w+)\s*)?\)\s*(\w+)", re.I)
UNIT_USE = re.compile(r"\s*use\b(?:\s*,\s*\w+\s*::|\s*::)?\s*(\w+)", re.I)


def module_needs(path):
    """(what the file provides, what it needs) among module and submodule files: a module X
    provides X, a submodule C of module A (parent P) provides A@C and needs A or A@P."""
    provides, needs = set(), set()
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.split("!", 1)[0]
            if m := UNIT_MODULE.match(line):
                provides.add(m[1].lower())
            elif m := UNIT_SUBMODULE.match(line):
                ancestor = m[1].lower()
                provides.add(f"{ancestor}@{m[3].lower()}")
                needs.add(f"{ancestor}@{m[2].lower()}" if m[2] else ancestor)
            elif m := UNIT_USE.match(line):
                needs.add(m[1].lower())
    return provides, needs - provides


def compile_order(paths):
    """The sources in rounds: each round needs only modules and submodules that earlier rounds
    provide (needs that no file provides, intrinsic modules say, count as met)."""
    info = {p: module_needs(p) for p in paths}
    provided = {name for provides, _ in info.values() for name in provides}
    done, rounds, pending = set(), [], list(paths)
    while pending:
        ready = [p for p in pending if all(n in done or n not in provided for n in info[p][1])]
        if not ready:  # a cycle: the rest go together, the retry rounds sort them out
            ready = pending
        rounds.append(ready)
        pending = [p for p in pending if p not in ready]
        for p in ready:
            done |= info[p][0]
    return rounds


def compile_sources(gfortran, folders, work, jobs=6):
    """Compiles every source of the folders in `work`, modules and submodules before their
    users; returns {source path relative to work/src: (ci text, dump text)}.

    The first folder is copied to work/src, the others to work/src/lib1, lib2 and so on. A
    file that fails is tried again in a later round while the rounds make progress."""
    src, obj, mod = (os.path.join(work, d) for d in ("src", "obj", "mod"))
    for d in (obj, mod):
        os.makedirs(d)
    shutil.copytree(folders[0], src)
    names = source_files(src)
    for k, folder in enumerate(folders[1:], 1):
        shutil.copytree(folder, os.path.join(src, f"lib{k}"))
        names += [f"lib{k}/{name}" for name in source_files(folder)]

    def compile_one(name):
        command = [gfortran, "-O0", "-fcallgraph-info", "-fdump-fortran-original", "-c",
                   name, "-J", mod, "-o", os.path.join(obj, name.replace("/", "@") + ".o")]
        with open(os.path.join(src, name), encoding="latin-1") as f:
            directives = any(line.startswith("#") for line in f)
        if os.path.splitext(name)[1][1:2] == "F" or directives:  # .F90, .F or # lines
            command.insert(1, "-cpp")
        return subprocess.run(command, cwd=src, capture_output=True, text=True)

    done, errors = {}, {}
    pending = names
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        while pending:
            failed = []
            for group in compile_order([os.path.join(src, n) for n in pending]):
                group = [os.path.relpath(p, src) for p in group]
                for name, run in zip(group, pool.map(compile_one, group)):
                    if run.returncode != 0:
                        failed.append(name)
                        errors[name] = run.stderr
                        continue
                    ci = os.path.join(obj, name.replace("/", "@") + ".ci")
                    with open(ci, encoding="utf-8") as f:
                        done[name] = (f.read(), run.stdout)
            if len(failed) == len(pending):
                raise CompileError("".join(f"--- {name}\n{errors[name]}" for name in failed))
            pending = failed
    return done


class CompileError(Exception):
    pass


VCG_NODE = re.compile(r'node: \{ title: "([^"]*)" label: "[^"]*"( shape : ellipse)? \}')
VCG_EDGE = re.compile(
    r'edge: \{ sourcename: "([^"]*)" targetname: "([^"]*)"(?: label: "([^"]*)")? \}')


def parse_vcg(text):
    """The nodes and edges of one .ci file: ({title: defined here}, [(caller, callee, site)]).

    A node drawn as an ellipse is only referenced in that file; the site is file:line:column
    of the call (for a statement on several lines, its last line), or None: calls that the
    compiler adds itself (memcpy, __powidf2) may come without one."""
    nodes, edges = {}, []
    for line in text.splitlines():
        if m := VCG_NODE.match(line):
            nodes[m[1]] = nodes.get(m[1], False) or m[2] is None
        elif m := VCG_EDGE.match(line):
            edges.append((m[1], m[2], m[3]))
    return nodes, edges


MODULE_PROCEDURE = re.compile(r"__([a-z0-9_]+?)(?:\.([a-z0-9_]+))?_MOD_([a-z][a-z0-9_]*)")
INTERNAL_PROCEDURE = re.compile(r"([a-z][a-z0-9_]*)\.[0-9]+")
EXTERNAL_PROCEDURE = re.compile(r"([a-z][a-z0-9_]*)_")


def base_name(name):
    """A qualified name's last part: FORWARD of DENSE_LAYER::FORWARD."""
    return name.rsplit("::", 1)[-1]


def fortran_name(title, program, units=None):
    """The qualified Fortran name (capitals) of a gfortran symbol, or None for anything else.

    Names are qualified as callmap qualifies them: a module procedure by its module (a
    separate module procedure too), a submodule's own procedure by the submodule, an
    internal procedure by its host; an external procedure and a main program stand alone.
    Symbols local to a file (the main program, private module procedures, internal
    procedures) carry the file name and a colon in front. The main program is MAIN__ (named
    as the file's PROGRAM statement names it, where `units` knows the file); module
    procedures are __module_MOD_name (a submodule's own ones __module.submodule_MOD_name);
    internal procedures name.N, their hosts found in `units`; external procedures name_. The
    runtime (_gfortran_*), builtins, C's main, the compiler's own procedures (__copy_*,
    __final_*) and the placeholder of indirect calls map to None."""
    file, _, symbol = title.rpartition(":")
    units = (units or {}).get(file)
    if symbol == "MAIN__":
        return units.program if units and units.program else program.upper()
    if m := MODULE_PROCEDURE.fullmatch(symbol):
        if m[3].startswith("_"):
            return None
        return f"{(m[2] or m[1]).upper()}::{m[3].upper()}"
    if m := INTERNAL_PROCEDURE.fullmatch(symbol):
        host = units.hosts.get(m[1].upper()) if units else None
        return f"{host}::{m[1].upper()}" if host else m[1].upper()
    if m := EXTERNAL_PROCEDURE.fullmatch(symbol):
        return m[1].upper()
    return None


INDIRECT_CALL = "__indirect_call"
DUMP_SYMBOL = re.compile(r"\s*symtree: '[^']*'\s*\|\| symbol: '(\w+)'")
DUMP_ATTRIBUTES = re.compile(r"\s*attributes: \(([^)]*)\)")


def procedure_kinds(dump):
    """{NAME: {CALL and/or REF}} for the procedures of a -fdump-fortran-original dump."""
    kinds, current = {}, None
    for line in dump.splitlines():
        if m := DUMP_SYMBOL.match(line):
            # A symbol "from namespace" of the host is listed without attributes.
            current = None if "from namespace" in line else m[1].upper()
        elif (m := DUMP_ATTRIBUTES.match(line)) and current:
            words = m[1].split()
            if "PROCEDURE" in words and ("SUBROUTINE" in words or "FUNCTION" in words):
                kinds.setdefault(current, set()).add(CALL if "SUBROUTINE" in words else REF)
            current = None
    return kinds


# ---- Statement text at a call site ---------------------------------------------------------

def is_fixed_form(path):
    return os.path.splitext(path)[1].lower() in FIXED_FORM_EXTENSIONS


def fixed_comment(line):
    """A comment line by the fixed-form rules; a preprocessor line (#) counts as one."""
    return line[:1] in ("C", "c", "*", "!", "#") or not line[:72].strip()


def scan(text, quote, out):
    """Appends the code of `text` to out, character constants and a comment left out.
    Returns (the quote still open or None, whether the line's last character is an &)."""
    last = ""
    i = 0
    while i < len(text):
        ch = text[i]
        if quote:
            if ch == quote:
                if text[i + 1:i + 2] == quote:
                    i += 1
                else:
                    quote = None
        elif ch in "'\"":
            quote = ch
            out.append(" ")
        elif ch == "!":
            break
        else:
            out.append(ch)
        if not ch.isspace():
            last = ch
        i += 1
    return quote, last == "&"


def statements(lines, fixed):
    """{0-based line index: code of the statement the line belongs to} for a source file.

    Continuation lines (a final & in free form, column 6 in fixed form) join the statement;
    character constants, which may run across a join, and comments are left out."""
    return {index: text for text, indices in statement_groups(lines, fixed) for index in indices}


def statement_groups(lines, fixed):
    """[(code, [0-based line indices])] of a source file's statements, in order; a free-form
    statement is split at each ; outside character constants."""
    groups, code, quote, indices = [], [], None, []

    def close():
        nonlocal code, quote, indices
        if indices:
            groups.append(("".join(code), indices))
        code, quote, indices = [], None, []

    for index, line in enumerate(lines):
        if fixed:
            if fixed_comment(line):
                continue
            if not (len(line) > 5 and line[5] not in " 0"):
                close()
            quote, _ = scan(line[6:72], quote, code)
            indices.append(index)
            continue
        body = line.strip()
        if (not body or body[0] == "!" or (body[0] == "#" and not indices)) and quote is None:
            continue  # a comment line, also between continuation lines
        text = line.lstrip()
        if indices and text.startswith("&"):
            text = text[1:]
        quote, continued = scan(text, quote, code)
        indices.append(index)
        if not continued:
            close()
    close()
    return groups


PREFIX = (r"(?:(?:RECURSIVE|PURE|IMPURE|ELEMENTAL|NON_RECURSIVE|MODULE|INTEGER|REAL|LOGICAL"
          r"|COMPLEX|CHARACTER|DOUBLE\s*PRECISION|TYPE|CLASS)\s*(?:\([^()]*(?:\([^()]*\)[^()]*)*\)"
          r"|\*\s*\d+)?\s*)*")
PROCEDURE_HEAD = re.compile(PREFIX + r"(?:SUBROUTINE|FUNCTION)\s+(\w+)")
SEPARATE_BODY = re.compile(r"MODULE\s+PROCEDURE\s+(\w+)\s*$")
PROGRAM_HEAD = re.compile(r"PROGRAM\s+(\w+)")
UNIT_HEAD = re.compile(r"(?:MODULE\s+(?!PROCEDURE\b)(\w+)|SUBMODULE\s*\([^)]*\)\s*(\w+))\s*$")
UNIT_END = re.compile(r"END(?:\s*(?:SUBROUTINE|FUNCTION|PROGRAM|PROCEDURE|MODULE|SUBMODULE)\b.*)?")
INTERFACE_OPEN = re.compile(r"(?:ABSTRACT\s+)?INTERFACE\b")
INTERFACE_CLOSE = re.compile(r"END\s*INTERFACE\b")


@dataclass
class FileUnits:
    program: str = None  # the name of the file's main program
    hosts: dict = field(default_factory=dict)  # internal procedure: its host, qualified


def file_units(lines, fixed):
    """The main program and the hosts of the internal procedures of a source file."""
    units, stack, interfaces = FileUnits(), [], 0  # stack: [name, is a procedure, contains]
    for code, _ in statement_groups(lines, fixed):
        for part in code.split(";"):
            part = " ".join(part.upper().split())
            part = re.sub(r"^\d+\s+", "", part)
            if INTERFACE_CLOSE.match(part):
                interfaces -= 1
            elif INTERFACE_OPEN.match(part):
                interfaces += 1
            elif interfaces:
                continue
            elif part == "CONTAINS" and stack:
                stack[-1][2] = True
            elif UNIT_END.fullmatch(part):
                if stack:
                    stack.pop()
            elif m := PROCEDURE_HEAD.match(part) or SEPARATE_BODY.match(part):
                name = qualified = m[1]
                if stack and stack[-1][1] and stack[-1][2]:
                    units.hosts[name] = stack[-1][0]
                    qualified = f"{stack[-1][0]}::{name}"
                elif stack and not stack[-1][1]:
                    qualified = f"{stack[-1][0]}::{name}"
                stack.append([qualified, True, False])
            elif m := PROGRAM_HEAD.fullmatch(part):
                units.program = units.program or m[1]
                stack.append([m[1], True, False])
            elif m := UNIT_HEAD.fullmatch(part):
                stack.append([m[1] or m[2], False, False])
    return units


class Sources:
    """Reads the statement at a call site of the compiler's graph."""

    def __init__(self, folder):
        self.folder, self.cache, self.unit_cache = folder, {}, {}

    def units(self):
        """{source path relative to the folder: its FileUnits}."""
        if not self.unit_cache:
            for root, _, names in os.walk(self.folder):
                for name in names:
                    path = os.path.join(root, name)
                    ext = os.path.splitext(name)[1].lower()
                    if ext in FIXED_FORM_EXTENSIONS | FREE_FORM_EXTENSIONS:
                        with open(path, encoding="latin-1") as f:
                            self.unit_cache[os.path.relpath(path, self.folder)] = file_units(
                                f.read().splitlines(), is_fixed_form(path))
        return self.unit_cache

    def statement_code(self, site):
        if site is None:
            return None
        path, line, _ = site.rsplit(":", 2)
        path = os.path.join(self.folder, path)
        if path not in self.cache:
            with open(path, encoding="latin-1") as f:
                self.cache[path] = statements(f.read().splitlines(), is_fixed_form(path))
        return self.cache[path].get(int(line) - 1, "")


WORD = re.compile(r"(%\s*)?\b([A-Za-z]\w*)")


def site_words(code):
    """(names written plainly, names written after a %) of a statement's code, in capitals."""
    plain, component = set(), set()
    for m in WORD.finditer(code):
        (component if m[1] else plain).add(m[2].upper())
    return plain, component


def type_bound_calls(code):
    """The binding names of the type-bound CALLs of a statement (after the last %)."""
    names = set()
    for m in re.finditer(r"\bcall\s+", code, re.I):
        i, last, parts = m.end(), None, 0
        while (name := re.compile(r"\s*(\w+)\s*").match(code, i)):
            last, parts, i = name[1], parts + 1, name.end()
            if code[i:i + 1] == "(":  # skip a balanced argument or subscript list
                depth = 0
                while i < len(code):
                    depth += {"(": 1, ")": -1}.get(code[i], 0)
                    i += 1
                    if depth == 0:
                        break
            j = len(code[i:]) - len(code[i:].lstrip())
            if code[i + j:i + j + 1] != "%":
                break
            i += j + 1
        if parts > 1:
            names.add(last.upper())
    return names


# ---- The compiler's graph ------------------------------------------------------------------

@dataclass
class CompilerGraph:
    edges: set = field(default_factory=set)  # (caller, callee, kind), qualified names
    aside: set = field(default_factory=set)  # (caller, callee, kind, why)
    resolved_sites: dict = field(default_factory=dict)  # caller: code of statements resolved
    indirect_sites: dict = field(default_factory=dict)  # caller: code of its indirect calls
    defined: set = field(default_factory=set)  # procedures the sources define


def shows_own_calls(options):
    """Whether the chart shows a routine's call of itself at a call site (file:line:column):
    with --prune, in a free-form file or with --fixed-form."""
    lowered = [o.lower() for o in options]
    if "--prune" not in lowered:
        return lambda site: False
    fixed = "--fixed-form" in lowered
    return lambda site: bool(site) and (fixed or not is_fixed_form(site.rsplit(":", 2)[0]))


def compiler_graph(compiled, program, sources, with_functions, textual=False,
                   own_calls=lambda site: False):
    """The compiler's edges (before the cut to what the main program reaches). With
    `textual`, the edges whose statement does not name the callee are set aside; `own_calls`
    tells per call site whether a routine's call of itself is compared."""
    graph, kinds, raw = CompilerGraph(), {}, []
    units = sources.units()
    for ci, dump in compiled.values():
        nodes, edges = parse_vcg(ci)
        for title, defined in nodes.items():
            if defined and (name := fortran_name(title, program, units)):
                graph.defined.add(name)
        raw += edges
        for name, k in procedure_kinds(dump).items():
            kinds.setdefault(name, set()).update(k)
    for caller_title, callee_title, site in raw:
        caller = fortran_name(caller_title, program, units)
        callee = fortran_name(callee_title, program, units)
        if caller is None:
            continue
        if callee is None:
            if callee_title == INDIRECT_CALL and site:
                code = sources.statement_code(site)
                graph.indirect_sites.setdefault(caller, []).append(code)
                if textual:
                    graph.resolved_sites.setdefault(caller, []).append(code)
            continue
        kind = REF if kinds.get(base_name(callee)) == {REF} else CALL
        if kind == REF and (not with_functions or callee not in graph.defined):
            continue
        if caller == callee and not own_calls(site):
            graph.aside.add((caller, callee, kind, "a routine's call of itself"))
            continue
        code = sources.statement_code(site)
        if code is None or not textual:  # no site to read: the edge is taken as it is
            graph.edges.add((caller, callee, kind))
            continue
        plain, component = site_words(code)
        name = base_name(callee)
        if name in plain or (name in component and name not in type_bound_calls(code)):
            graph.edges.add((caller, callee, kind))
        else:
            why = "type-bound CALL" if name in component else "statement names another"
            graph.aside.add((caller, callee, kind, why))
            graph.resolved_sites.setdefault(caller, []).append(code)
    graph.aside = {a for a in graph.aside if a[:3] not in graph.edges}
    return graph


def reachable(edges, root):
    """The edges whose caller `root` reaches."""
    out, seen, todo = {}, {root}, [root]
    for caller, callee, kind in edges:
        out.setdefault(caller, []).append(callee)
    while todo:
        for callee in out.get(todo.pop(), []):
            if callee not in seen:
                seen.add(callee)
                todo.append(callee)
    return {e for e in edges if e[0] in seen}


# ---- callmap's side ------------------------------------------------------------------------

DOT_EDGE = re.compile(r'  "((?:[^"\\]|\\.)*)" -> "((?:[^"\\]|\\.)*)"( \[style=(\w+)\])?;')
DOT_CANDIDATE = re.compile(
    r'  "((?:[^"\\]|\\.)*)" -> "((?:[^"\\]|\\.)*)" \[style=dotted(, arrowhead=empty)?\];')


def unescape(s):
    return re.sub(r"\\(.)", r"\1", s)


def parse_dot(text):
    """The edges of a DOT file of callmap, candidate edges left out: {(caller, callee, kind)}."""
    return {(unescape(m[1]).upper(), unescape(m[2]).upper(), REF if m[4] == "dashed" else CALL)
            for line in text.splitlines()
            if (m := DOT_EDGE.fullmatch(line)) and m[4] in (None, "dashed")}


def parse_candidates(text):
    """The candidate edges of a DOT file of callmap: from a generic or binding name to each
    procedure it may stand for (dotted; a function's with an empty arrowhead)."""
    return {(unescape(m[1]).upper(), unescape(m[2]).upper(), REF if m[3] else CALL)
            for line in text.splitlines() if (m := DOT_CANDIDATE.fullmatch(line))}


def qualifier(compiler):
    """Maps a chart name to the compiler's: a plain name that one procedure of the compiler
    bears (as its last part) stands for that procedure; any other name stays as it is."""
    bearers = {}
    for name in compiler.defined:
        bearers.setdefault(base_name(name), set()).add(name)

    def key(name):
        if "::" in name:
            return name
        found = bearers.get(name, ())
        return next(iter(found)) if len(found) == 1 else name
    return key


@dataclass
class ChartGraph:
    edges: set = field(default_factory=set)  # resolved lines that the main program reaches
    candidates: set = field(default_factory=set)  # (caller, candidate, kind, generic name)
    aside: dict = field(default_factory=dict)  # edge: why set aside


def chart_graph(dot, compiler, program, textual=False):
    """The chart's resolved edges and candidate lines, with the compiler's names; with
    `textual`, the edges to names that the compiler resolves otherwise are set aside."""
    key = qualifier(compiler)
    resolved = {(key(a), key(b), k) for a, b, k in parse_dot(dot)}
    choices = {}
    for generic, candidate, kind in parse_candidates(dot):
        choices.setdefault(key(generic), []).append((key(candidate), kind))
    graph = ChartGraph()
    for caller, callee, kind in resolved:
        edge = (caller, callee, kind)
        if callee in choices:
            graph.candidates |= {(caller, c, k, callee) for c, k in choices[callee]}
        elif callee.startswith("%"):
            graph.aside[edge] = "type-bound CALL"
        elif callee in INTRINSIC_SUBROUTINES and callee not in compiler.defined:
            graph.aside[edge] = "intrinsic subroutine"
        elif textual and edge not in compiler.edges and any(
                base_name(callee) in words for code in compiler.resolved_sites.get(caller, [])
                for words in site_words(code)):
            graph.aside[edge] = "resolved by the compiler"
    kept = {e for e in resolved - graph.aside.keys() if e[1] not in choices}
    reach = reachable(kept | {c[:3] for c in graph.candidates}, program)
    graph.candidates = {c for c in graph.candidates if c[:3] in reach}
    for edge in kept - reach:
        graph.aside[edge] = "reached only through edges set aside"
    graph.edges = kept & reach
    return graph


def chart_aside(chart, compiler, program):
    """Splits the chart's edges into (compared, {edge: why set aside}), by the textual rules."""
    dot = "".join(f'  "{a}" -> "{b}"{" [style=dashed]" if k == REF else ""};\n'
                  for a, b, k in chart)
    graph = chart_graph(dot, compiler, program, textual=True)
    return graph.edges, graph.aside


def has_short_option(options, letter):
    return any(o[:1] == "-" and o[:2] != "--" and o[1:2].upper() == letter for o in options)


def chart_folder(folder, libraries, work):
    """A copy of the folder to chart in; the --dir options that name the libraries' copies."""
    chart_dir = os.path.join(work, "chart")
    shutil.copytree(folder, chart_dir)
    dirs = []
    for k, library in enumerate(libraries, 1):
        shutil.copytree(library, os.path.join(work, f"lib{k}"))
        dirs.append(f"--dir=../lib{k}")
    return chart_dir, dirs


def run_callmap(callmap, chart_dir, program, options):
    """Charts the program in chart_dir; returns the DOT file's text."""
    run = subprocess.run([callmap, program] + options, cwd=chart_dir, capture_output=True)
    if run.returncode != 0:
        sys.stdout.write(run.stdout.decode("latin-1") + run.stderr.decode("latin-1"))
        raise ChartError(f"callmap ended with status {run.returncode}")
    name = program.lower() if has_short_option(options, "L") else program.upper()
    try:
        with open(os.path.join(chart_dir, name + ".DOT"), encoding="latin-1") as f:
            return f.read()
    except OSError as e:
        raise ChartError(f"no DOT file: {e}")


class ChartError(Exception):
    pass


# ---- Comparison and report -----------------------------------------------------------------

def arrow(edge):
    caller, callee, kind = edge[:3]
    return f"{caller} -> {callee}" + (" (F)" if kind == REF else "")


def compare(compiler_edges, chart_edges, out=None, compiler_all=None, candidates=()):
    """Prints the comparison; returns (recall, precision).

    Recall: the compiler's edges found as a resolved or a candidate line; precision: the
    resolved lines that the compiler's whole graph (`compiler_all`) holds."""
    out = out or sys.stdout
    compiler_all = compiler_edges if compiler_all is None else compiler_all
    found = chart_edges | {c[:3] for c in candidates}
    both = compiler_edges & found
    right = chart_edges & compiler_all
    recall = len(both) / len(compiler_edges) if compiler_edges else 1.0
    precision = len(right) / len(chart_edges) if chart_edges else 1.0
    for title, edges in (("In the compiler's graph, not in the chart:", compiler_edges - found),
                         ("In the chart, not in the compiler's graph:", chart_edges - right)):
        if edges:
            print(title, file=out)
            for edge in sorted(edges):
                print("  " + arrow(edge), file=out)
    print(f"edges: compiler {len(compiler_edges)}, chart {len(chart_edges)}, "
          f"common {len(both)}; recall {recall:.3f}, precision {precision:.3f}", file=out)
    return recall, precision


def classify_candidates(candidates, compiler):
    """(the candidate lines that the compiler calls from that caller, those that a polymorphic
    (indirect) call of the caller naming the binding may reach)."""
    called = {c for c in candidates if c[:3] in compiler.edges}
    indirect = {c for c in candidates - called
                if any(base_name(c[3]).split("%")[-1] in site_words(code)[1]
                       for code in compiler.indirect_sites.get(c[0], []) if code)}
    return called, indirect


def print_candidates(candidates, called, indirect, out=None):
    if candidates:
        print(f"candidate lines: {len(candidates)}, called by the compiler {len(called)}, "
              f"reached through an indirect call {len(indirect)}", file=out or sys.stdout)


def report_candidates(candidates, compiler, out=None):
    """Prints how many candidate lines the chart has, how many of them the compiler calls
    from that caller, and how many more a polymorphic (indirect) call of the caller that
    names the binding may reach."""
    print_candidates(candidates, *classify_candidates(candidates, compiler), out)


def print_aside(title, items):
    if items:
        print(title)
        for edge, why in sorted(items):
            print(f"  {arrow(edge)}  ({why})")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("program", nargs="?",
                        help="the main program (default: every program of the folder)")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--callmap", help="the callmap binary")
    source.add_argument("--dot-file", help="compare this DOT file instead of running callmap")
    source.add_argument("--compiler-only", action="store_true",
                        help="print the compiler's graph and stop")
    parser.add_argument("--options", default=DEFAULT_OPTIONS,
                        help=f"callmap's options (default: {DEFAULT_OPTIONS})")
    parser.add_argument("--library", action="append", default=[],
                        help="a folder of library sources, compiled too and given to callmap "
                             "as --dir (may be repeated)")
    parser.add_argument("--textual", action="store_true",
                        help="set aside the edges that the compiler resolves to another name "
                             "than the statement names")
    parser.add_argument("--threshold", type=float, default=THRESHOLD)
    parser.add_argument("--gfortran", default="gfortran")
    args = parser.parse_args(argv)

    options = shlex.split(args.options)
    if not any(o.lower() == "--dot" for o in options):
        options.append("--dot")
    with_functions = has_short_option(options, "F")
    if shutil.which(args.gfortran) is None:
        print(f"{args.gfortran} not found: check skipped")
        return 77
    folder = os.path.abspath(args.folder)
    libraries = [os.path.abspath(d) for d in args.library]

    with tempfile.TemporaryDirectory(prefix="callgraph_check.") as work:
        try:
            compiled = compile_sources(args.gfortran, [folder] + libraries, work)
        except CompileError as e:
            print(f"The sources of {folder} do not compile:\n{e}")
            return 2
        sources = Sources(os.path.join(work, "src"))
        if args.program:
            programs = [args.program]
        else:
            programs = sorted(u.program for path, u in sources.units().items()
                              if u.program and "/" not in path)
        if args.dot_file and len(programs) != 1:
            print("--dot-file needs one program")
            return 2
        chart_dir, dirs = chart_folder(folder, libraries, work)
        status, totals = 0, [set(), set(), set(), set(), set(), set()]
        for program in programs:
            status = max(status, check_program(args, program, options + dirs, with_functions,
                                               compiled, sources, chart_dir, totals))
        if len(programs) > 1:
            print(f"All {len(programs)} programs:")
            compare(totals[0], totals[1], compiler_all=totals[3], candidates=totals[2])
            print_candidates(totals[2], totals[4], totals[5])
    return status


def check_program(args, program_name, options, with_functions, compiled, sources, chart_dir,
                  totals):
    """Compares one program's chart; adds its edges to `totals` (compiler's reached, chart's
    resolved, candidates, compiler's whole graph, candidates called, candidates reached
    through an indirect call). Returns the exit status."""
    program = program_name.upper()
    compiler = compiler_graph(compiled, program, sources, with_functions, args.textual,
                              shows_own_calls(options))
    compiler_edges = reachable(compiler.edges, program)
    reached = {program} | {callee for _, callee, _ in compiler_edges}
    compiler_aside = {(a[:3], a[3]) for a in compiler.aside if a[0] in reached}
    print(f"{args.folder}: {program}, callmap {' '.join(options)}")
    if args.compiler_only:
        print("The compiler's graph:")
        for edge in sorted(compiler_edges):
            print("  " + arrow(edge))
        print_aside("Set aside:", compiler_aside)
        return 0
    if args.dot_file:
        with open(args.dot_file, encoding="latin-1") as f:
            dot = f.read()
    else:
        try:
            dot = run_callmap(os.path.abspath(args.callmap), chart_dir, program_name, options)
        except ChartError as e:
            print(e)
            return 1
    chart = chart_graph(dot, compiler, program, args.textual)
    print_aside("Set aside in the compiler's graph:", compiler_aside)
    print_aside("Set aside in the chart:", chart.aside.items())
    recall, precision = compare(compiler_edges, chart.edges, compiler_all=compiler.edges,
                                candidates=chart.candidates)
    called, indirect = classify_candidates(chart.candidates, compiler)
    print_candidates(chart.candidates, called, indirect)
    for total, part in zip(totals, (compiler_edges, chart.edges, chart.candidates,
                                    compiler.edges, called, indirect)):
        total |= part
    return 0 if recall >= args.threshold and precision >= args.threshold else 1


if __name__ == "__main__":
    sys.exit(main())
