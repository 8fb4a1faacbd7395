#!/usr/bin/env python3
"""Compares the call graph in callmap's DOT file with the one gfortran works out.

  callgraph_check.py --callmap BIN [--options OPTS] FOLDER PROGRAM
  callgraph_check.py --dot-file FILE [--options OPTS] FOLDER PROGRAM
  callgraph_check.py --compiler-only FOLDER PROGRAM

Every Fortran source of FOLDER is compiled in a scratch directory with
`gfortran -O0 -fcallgraph-info -fdump-fortran-original -c` (modules before their users: files
that fail are compiled again as long as a round makes progress). The `.ci` files (VCG) give
the caller-callee edges between the compiler's symbols, which are mapped back to Fortran names
in capitals; the parse-tree dump tells functions from subroutines. Then callmap charts PROGRAM
in a copy of FOLDER with OPTS (default `--ext=f90,F90 --unlimited --prune --dot`; `--dot` is
added when missing), and the edges of its `<PROGRAM>.DOT` are compared with the compiler's:

- Without -F among OPTS the compiler's graph holds the calls of subroutines; with -F also the
  references to functions that the sources define (a chart edge drawn dashed must be such a
  reference, a solid one a subroutine call). It is cut down to what the main program reaches.
- Edges that the compiler resolves to another name than the source names are set aside on both
  sides: a call whose statement does not name the procedure the compiler calls (a generic
  interface, a type-bound procedure bound under another name, a renamed USE), a CALL of a
  type-bound procedure (charted as `%NAME`), the chart's edges to the names of such statements
  and of indirect calls, calls of intrinsic subroutines, and what the chart reaches only
  through set-aside edges. A routine's call of itself is set aside too, unless OPTS hold
  `--prune` and the caller's file is free form or OPTS hold `--fixed-form`: only then does the
  chart show it.

Prints recall and precision of the chart's edges and the edges that differ. Exit status: 0
when both are at least 0.99, 1 when one is lower (or callmap fails), 2 when the sources do not
compile or the arguments are wrong, 77 when gfortran is missing.
"""

import argparse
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


def compile_sources(gfortran, folder, work):
    """Compiles every source of `folder` in `work`; returns {source: (ci text, dump text)}.

    A file that fails (most often because a module it uses is not compiled yet) is tried again
    in the next round; the rounds end when all are compiled or one makes no progress."""
    src, obj, mod = (os.path.join(work, d) for d in ("src", "obj", "mod"))
    for d in (obj, mod):
        os.makedirs(d)
    shutil.copytree(folder, src)
    pending, done, errors = source_files(src), {}, {}
    while pending:
        failed = []
        for name in pending:
            command = [gfortran, "-O0", "-fcallgraph-info", "-fdump-fortran-original", "-c",
                       name, "-J", mod, "-o", os.path.join(obj, name + ".o")]
            if os.path.splitext(name)[1][1:2] == "F":  # .F90, .F: preprocessed
                command.insert(1, "-cpp")
            run = subprocess.run(command, cwd=src, capture_output=True, text=True)
            if run.returncode != 0:
                failed.append(name)
                errors[name] = run.stderr
                continue
            with open(os.path.join(obj, name + ".ci"), encoding="utf-8") as ci:
                done[name] = (ci.read(), run.stdout)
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


MODULE_PROCEDURE = re.compile(r"__[a-z0-9_.@]+?_MOD_([a-z][a-z0-9_]*)")
INTERNAL_PROCEDURE = re.compile(r"([a-z][a-z0-9_]*)\.[0-9]+")
EXTERNAL_PROCEDURE = re.compile(r"([a-z][a-z0-9_]*)_")


def fortran_name(title, program):
    """The Fortran name (capitals) of a gfortran symbol, or None for anything else.

    Symbols local to a file (the main program, private module procedures, internal
    procedures) carry the file name and a colon in front. The main program is MAIN__;
    module procedures, separate module procedures among them, are __module_MOD_name (a
    submodule's own ones __module.submodule_MOD_name); internal procedures name.N; external
    procedures name_. The runtime (_gfortran_*), builtins, C's main, the compiler's own
    procedures (__copy_*, __final_*) and the placeholder of indirect calls map to None."""
    symbol = title.rsplit(":", 1)[-1]
    if symbol == "MAIN__":
        return program.upper()
    for pattern in (MODULE_PROCEDURE, INTERNAL_PROCEDURE, EXTERNAL_PROCEDURE):
        if m := pattern.fullmatch(symbol):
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
    return line[:1] in ("C", "c", "*", "!") or not line[:72].strip()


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
    return {index: text for text, indices in groups for index in indices}


class Sources:
    """Reads the statement at a call site of the compiler's graph."""

    def __init__(self, folder):
        self.folder, self.cache = folder, {}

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
    edges: set = field(default_factory=set)  # (caller, callee, kind) as the sources name them
    aside: set = field(default_factory=set)  # (caller, callee, kind, why)
    resolved_sites: dict = field(default_factory=dict)  # caller: code of statements resolved
    defined: set = field(default_factory=set)  # procedures the sources define


def shows_own_calls(options):
    """Whether the chart shows a call of a routine of itself at the site (file:line:column)."""
    lowered = [o.lower() for o in options]
    if "--prune" not in lowered:
        return lambda site: False
    fixed = "--fixed-form" in lowered
    return lambda site: bool(site) and (fixed or not is_fixed_form(site.rsplit(":", 2)[0]))


def compiler_graph(compiled, program, sources, with_functions, own_calls=lambda site: False):
    """The compiler's edges (before the cut to what the main program reaches). `own_calls`
    tells, per call site, whether a routine's call of itself is compared."""
    graph, kinds, raw = CompilerGraph(), {}, []
    for ci, dump in compiled.values():
        nodes, edges = parse_vcg(ci)
        for title, defined in nodes.items():
            if defined and (name := fortran_name(title, program)):
                graph.defined.add(name)
        raw += edges
        for name, k in procedure_kinds(dump).items():
            kinds.setdefault(name, set()).update(k)
    for caller_title, callee_title, site in raw:
        caller = fortran_name(caller_title, program)
        callee = fortran_name(callee_title, program)
        if caller is None:
            continue
        if callee is None:
            if callee_title == INDIRECT_CALL and site:
                graph.resolved_sites.setdefault(caller, []).append(sources.statement_code(site))
            continue
        kind = REF if kinds.get(callee) == {REF} else CALL
        if kind == REF and (not with_functions or callee not in graph.defined):
            continue
        if caller == callee and not own_calls(site):
            graph.aside.add((caller, callee, kind, "a routine's call of itself"))
            continue
        code = sources.statement_code(site)
        if code is None:  # no site to read: the edge is taken as it is
            graph.edges.add((caller, callee, kind))
            continue
        plain, component = site_words(code)
        if callee in plain or (callee in component and callee not in type_bound_calls(code)):
            graph.edges.add((caller, callee, kind))
        else:
            why = "type-bound CALL" if callee in component else "statement names another"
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

DOT_EDGE = re.compile(r'  "((?:[^"\\]|\\.)*)" -> "((?:[^"\\]|\\.)*)"( \[style=dashed\])?;')


def parse_dot(text):
    """The edges of a DOT file of callmap: {(caller, callee, kind)}."""
    def unescape(s):
        return re.sub(r"\\(.)", r"\1", s)
    return {(unescape(m[1]).upper(), unescape(m[2]).upper(), REF if m[3] else CALL)
            for line in text.splitlines() if (m := DOT_EDGE.fullmatch(line))}


def chart_aside(chart, compiler, program):
    """Splits the chart's edges into (compared, {edge: why set aside})."""
    aside = {}
    for caller, callee, kind in chart:
        edge = (caller, callee, kind)
        if callee.startswith("%"):
            aside[edge] = "type-bound CALL"
        elif callee in INTRINSIC_SUBROUTINES and callee not in compiler.defined:
            aside[edge] = "intrinsic subroutine"
        elif edge not in compiler.edges and any(
                callee in words for code in compiler.resolved_sites.get(caller, [])
                for words in site_words(code)):
            aside[edge] = "resolved by the compiler"
    kept = reachable(chart - aside.keys(), program)
    for edge in chart - aside.keys() - kept:
        aside[edge] = "reached only through edges set aside"
    return kept, aside


def has_short_option(options, letter):
    return any(o[:1] == "-" and o[:2] != "--" and o[1:2].upper() == letter for o in options)


def run_callmap(callmap, folder, program, options, work):
    """Charts the program in a copy of the folder; returns the DOT file's text."""
    chart_dir = os.path.join(work, "chart")
    shutil.copytree(folder, chart_dir)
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


def compare(compiler_edges, chart_edges, out=None):
    """Prints the comparison; returns (recall, precision)."""
    out = out or sys.stdout
    both = compiler_edges & chart_edges
    recall = len(both) / len(compiler_edges) if compiler_edges else 1.0
    precision = len(both) / len(chart_edges) if chart_edges else 1.0
    for title, edges in (("In the compiler's graph, not in the chart:", compiler_edges - both),
                         ("In the chart, not in the compiler's graph:", chart_edges - both)):
        if edges:
            print(title, file=out)
            for edge in sorted(edges):
                print("  " + arrow(edge), file=out)
    print(f"edges: compiler {len(compiler_edges)}, chart {len(chart_edges)}, "
          f"common {len(both)}; recall {recall:.3f}, precision {precision:.3f}", file=out)
    return recall, precision


def print_aside(title, items):
    if items:
        print(title)
        for edge, why in sorted(items):
            print(f"  {arrow(edge)}  ({why})")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("program")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--callmap", help="the callmap binary")
    source.add_argument("--dot-file", help="compare this DOT file instead of running callmap")
    source.add_argument("--compiler-only", action="store_true",
                        help="print the compiler's graph and stop")
    parser.add_argument("--options", default=DEFAULT_OPTIONS,
                        help=f"callmap's options (default: {DEFAULT_OPTIONS})")
    parser.add_argument("--gfortran", default="gfortran")
    args = parser.parse_args(argv)

    options = shlex.split(args.options)
    if not any(o.lower() == "--dot" for o in options):
        options.append("--dot")
    with_functions = has_short_option(options, "F")
    program = args.program.upper()
    if shutil.which(args.gfortran) is None:
        print(f"{args.gfortran} not found: check skipped")
        return 77
    folder = os.path.abspath(args.folder)

    with tempfile.TemporaryDirectory(prefix="callgraph_check.") as work:
        try:
            compiled = compile_sources(args.gfortran, folder, work)
        except CompileError as e:
            print(f"The sources of {folder} do not compile:\n{e}")
            return 2
        compiler = compiler_graph(compiled, program, Sources(os.path.join(work, "src")),
                                  with_functions, shows_own_calls(options))
        compiler_edges = reachable(compiler.edges, program)
        reached = {program} | {callee for _, callee, _ in compiler_edges}
        compiler_aside = {(a[:3], a[3]) for a in compiler.aside if a[0] in reached}
        print(f"{folder}: {program}, callmap {' '.join(options)}")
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
                dot = run_callmap(os.path.abspath(args.callmap), folder, args.program, options,
                                  work)
            except ChartError as e:
                print(e)
                return 1
    chart_edges, chart_set_aside = chart_aside(parse_dot(dot), compiler, program)
    print_aside("Set aside in the compiler's graph:", compiler_aside)
    print_aside("Set aside in the chart:", chart_set_aside.items())
    recall, precision = compare(compiler_edges, chart_edges)
    return 0 if recall >= THRESHOLD and precision >= THRESHOLD else 1

if __name__ == "__main__":
    sys.exit(main())
