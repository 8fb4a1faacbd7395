#!/usr/bin/env python3
"""Writes synthetic fixed-form FORTRAN code bases for the callmap benchmarks.

The output depends only on the arguments: every choice comes from one seeded generator.
Every code base stays within the tool's capacities (at most 2000 NameList entries, at most
500 FUNCTION names, at most 500 files per extension).

  generate_sources.py scan   DIR [--megabytes M] [--files N] [--functions] [--seed S]
  generate_sources.py chart  DIR [--routines R] [--seed S]
  generate_sources.py cyclic DIR [--routines R] [--references N] [--seed S]

scan: N files (MAIN.FOR, R001.FOR, ...), one routine each, about M megabytes in all, with a
realistic statement mix. Routine i calls routines 2i+1 and 2i+2 (a binary tree, so the chart
is small). Without --functions each routine also calls two library routines that no file
declares (500 + 499 + 1000 = 1999 entries). With --functions every file also declares one
FUNCTION, which its subroutine references throughout, and the other FUNCTION names turn up in
places that are no reference (quoted, or as the tail of a longer name): 1000 + 499 + 500 =
1999 entries, 500 FUNCTION names. Run the tool as: callmap main -EF [-F].

chart: a small cyclic call graph of six references whose chart, walked to the default 50
sublevels, has about ten million tree lines, and R declared routines in all (the graph's, the
main program, and routines without references, declared before the graph so that they stand
in front of it in the RoutineIndex). Run the tool as: callmap main -EF.

cyclic: R routines that each call N/R of the others in a random order, and a main program that
calls five of them: about N stored references, all reached, every one in many cycles. Its
chart is the pruned walk's benchmark: run the tool as callmap main -EF --prune.

The free-form code base is written by bench/generate_free_form.py.
"""

import argparse
import os
import random
import sys

TEXT_WIDTH = 66  # columns 7 to 72
LIBRARY = ["XERBLA", "DCOPY", "DSCAL", "DAXPY", "DNRM2", "IDAMAX", "SGEMV", "SORTR",
           "TIMER", "ERRMSG", "GETARG", "PUTREC", "HEAPS", "SPLINE", "QUADR", "LSQFIT",
           "FFTRC", "RNGSET", "PLOTXY", "CLOSEF"]
SCALARS = ["X", "Y", "Z", "T", "S", "R", "DT", "XMIN", "XMAX", "TOL", "ERR", "SUMX"]
INTEGERS = ["I", "J", "K", "N", "M", "L", "IER", "NIT"]
ARRAYS = ["A", "B", "C", "W", "XV", "YV"]
STEMS = ["AREA", "DIST", "NORM", "EVAL", "FLUX", "GRAD", "HEAT", "PRES", "VOLM", "RATE",
         "DENS", "VISC", "ENTH", "ANGL", "TORQ", "MASS"]
TYPES = ["REAL", "INTEGER", "LOGICAL", "DOUBLE PRECISION", "COMPLEX", "CHARACTER*8",
         "REAL*8", "DOUBLE COMPLEX"]


def card(label, text, cont=" ", seq=None):
    """One fixed-form line: label in columns 1-5, column 6, text from column 7."""
    assert len(text) <= TEXT_WIDTH, text
    line = f"{label:<5}{cont}{text}"
    if seq is None:
        return line.rstrip() + "\n"
    return f"{line:<72}{seq}\n"


class Routine:
    """Writes the lines of one routine body until it holds about `target` bytes."""

    def __init__(self, rng, name, seq_prefix, callees, function, other_functions):
        self.rng = rng
        self.name = name
        self.seq_prefix = seq_prefix  # None: no sequence numbers in this file
        self.seq = 0
        self.callees = callees
        self.function = function
        self.others = other_functions
        self.label = 100
        self.lines = []
        self.size = 0

    def emit(self, label, text, cont=" "):
        seq = None
        if self.seq_prefix is not None:
            self.seq += 10
            seq = f"{self.seq_prefix}{self.seq:05d}"[-8:]
        line = card(label, text, cont, seq)
        if self.rng.random() < 0.04:
            line = line[:72].lower() + line[72:]  # some sources are in lower case
        self.lines.append(line)
        self.size += len(line)

    def comment(self):
        r = self.rng
        words = r.choice(["COMPUTE THE", "UPDATE", "CHECK", "LOOP OVER", "NORMALISE",
                          "WRITE OUT", "READ IN", "INITIALISE"])
        thing = r.choice(["RESIDUAL", "MESH POINTS", "BOUNDARY VALUES", "TIME STEP",
                          "COEFFICIENTS", "RESULTS", "ERROR ESTIMATE", "WORK ARRAY"])
        marker = r.choice(["C", "C", "C", "c"])
        self.lines.append(f"{marker}     {words} {thing}".ljust(r.choice([40, 72])).rstrip() + "\n")
        self.size += len(self.lines[-1])

    def operand(self):
        r = self.rng
        k = r.random()
        if k < 0.35:
            return r.choice(SCALARS)
        if k < 0.65:
            return f"{r.choice(ARRAYS)}({r.choice(INTEGERS)})"
        if k < 0.75:
            return f"{r.choice(ARRAYS)}({r.choice(INTEGERS)},{r.choice(INTEGERS)})"
        if k < 0.85 and self.function is not None:
            return f"{self.function}({r.choice(SCALARS)}, {r.choice(INTEGERS)})"
        return f"{r.randint(1, 99)}.{r.randint(0, 9)}"

    def expression(self, terms):
        r = self.rng
        parts = [self.operand()]
        for _ in range(terms - 1):
            parts.append(r.choice([" + ", " - ", "*", "/", " * "]))
            parts.append(self.operand())
        return "".join(parts)

    def assignment(self):
        r = self.rng
        target = r.choice([r.choice(SCALARS), f"{r.choice(ARRAYS)}({r.choice(INTEGERS)})"])
        text = f"{target} = {self.expression(r.randint(1, 4))}"
        if len(text) <= TEXT_WIDTH:
            self.emit("", text)
            return
        self.emit("", f"{target} = {self.operand()}")

    def continued(self):
        r = self.rng
        target = r.choice(SCALARS)
        self.emit("", f"{target} = {self.expression(3)} +")
        for _ in range(r.randint(1, 3)):
            self.emit("", f"   {self.expression(3)} -", cont=r.choice("&&&123$"))
        self.emit("", f"   {self.operand()}", cont="&")

    def call(self):
        r = self.rng
        callee = r.choice(self.callees)
        args = ", ".join(r.sample(SCALARS + INTEGERS, r.randint(0, 4)))
        text = f"CALL {callee}({args})" if args else f"CALL {callee}"
        if r.random() < 0.3:
            text = f"IF ({r.choice(INTEGERS)} .GT. 0) {text}"
        self.emit("", text)

    def io(self):
        r = self.rng
        self.label += 10
        k = r.random()
        if k < 0.4:
            self.emit("", f"WRITE(6,{self.label}) {r.choice(SCALARS)}, {r.choice(INTEGERS)}")
            self.emit(str(self.label), f"FORMAT(1X,'RESULT ',F10.4,I6)")
        elif k < 0.6:
            self.emit("", f"READ(5,*) {r.choice(INTEGERS)}, {r.choice(SCALARS)}")
        elif k < 0.8 and self.others:
            # A FUNCTION name that is no reference: not followed by "(".
            self.emit("", f"WRITE(6,*) '{r.choice(self.others)} DONE', {r.choice(SCALARS)}")
        else:
            self.emit("", f"WRITE(6,*) 'CALL {r.choice(LIBRARY)} FAILED'")

    def if_block(self):
        r = self.rng
        self.emit("", f"IF ({r.choice(SCALARS)} .GT. {r.choice(SCALARS)}) THEN")
        self.assignment()
        if self.others and r.random() < 0.3:
            # The tail of a longer name: the occurrence is preceded by a capital letter.
            self.emit("", f"X{r.choice(self.others)} = {self.operand()}")
        self.emit("", "ELSE")
        self.assignment()
        self.emit("", "END IF")
        if r.random() < 0.5:
            self.emit("", f"IF ({r.choice(INTEGERS)} .LT. 0) {r.choice(INTEGERS)} = 0")

    def do_loop(self):
        r = self.rng
        self.label += 10
        label = self.label
        self.emit("", f"DO {label} {r.choice(INTEGERS)} = 1, {r.choice(INTEGERS)}")
        for _ in range(r.randint(1, 5)):
            self.assignment()
        self.emit(str(label), "CONTINUE")

    def body(self, target):
        r = self.rng
        while self.size < target:
            k = r.random()
            if k < 0.12:
                self.comment()
            elif k < 0.42:
                self.assignment()
            elif k < 0.52:
                self.continued()
            elif k < 0.62:
                self.if_block()
            elif k < 0.74:
                self.do_loop()
            elif k < 0.86:
                self.io()
            elif k < 0.90 and self.callees:
                self.call()
            elif k < 0.92:
                self.lines.append("\n")
                self.size += 1
            else:
                self.assignment()


def function_names(rng, count):
    names = set()
    while len(names) < count:
        names.add(f"{rng.choice(STEMS)}{rng.randint(0, 999)}")
    result = sorted(names)
    rng.shuffle(result)
    return result


def write_scan(args):
    rng = random.Random(args.seed)
    files = args.files
    os.makedirs(args.dir, exist_ok=True)
    names = ["MAIN"] + [f"R{i:03d}" for i in range(1, files)]
    functions = function_names(rng, files) if args.functions else []
    per_file = args.megabytes * 1_000_000 // files
    for i, name in enumerate(names):
        children = [names[c] for c in (2 * i + 1, 2 * i + 2) if c < files]
        callees = children if args.functions else children + rng.sample(LIBRARY, 2)
        if not callees:
            callees = [rng.choice(LIBRARY)] if not args.functions else []
        function = functions[i] if functions else None
        others = [f for f in functions if f != function]
        seq_prefix = name[:3] if i % 2 == 0 else None
        routine = Routine(rng, name, seq_prefix, callees, function, others)
        routine.emit("", "PROGRAM MAIN" if i == 0 else f"SUBROUTINE {name}(A, B, N)")
        routine.emit("", "REAL A(100), B(100), C(100), W(100), XV(10,10), YV(10,10)")
        routine.emit("", "INTEGER I, J, K, N, M, L, IER, NIT")
        if function is not None:
            routine.emit("", f"REAL {function}")
        function_size = 300 if function is not None else 0
        routine.body(per_file - function_size)
        routine.emit("", "RETURN" if i else "STOP")
        routine.emit("", "END")
        if function is not None:
            # The FUNCTION's head stands on one line, as the pre-pass requires.
            routine.callees = []
            routine.function = None
            routine.emit("", f"{rng.choice(TYPES)} FUNCTION {function}(X, N)")
            routine.emit("", f"{function} = X * 2.0 + N")
            routine.emit("", "RETURN")
            routine.emit("", "END")
        with open(os.path.join(args.dir, f"{name}.FOR"), "w", newline="") as f:
            f.writelines(routine.lines)


# The chart graph: MAIN calls ALPHA; each routine calls the ones listed, in this order; OUTPUT
# is declared nowhere. Walked to 50 sublevels it yields 9,920,513 tree-line records (deep
# lines wrap onto two); the re-entry rule of the walk cuts some of its cycles, not all.
GRAPH = {
    "MAIN": ["ALPHA"],
    "ALPHA": ["BETA"],
    "BETA": ["OUTPUT", "GAMMA"],
    "GAMMA": ["ALPHA", "BETA"],
}


def write_chart(args):
    rng = random.Random(args.seed)
    os.makedirs(args.dir, exist_ok=True)
    references = sum(len(v) for v in GRAPH.values())
    assert args.routines >= len(GRAPH) and args.routines + references <= 2000
    fillers = args.routines - len(GRAPH)
    # Routines without references, in files listed before the graph's: a few FUNCTIONs carry
    # the graph's names, so the walk has to pass over them.
    per_file = 250
    graph_names = [n for n in GRAPH if n != "MAIN"]
    for f in range(0, fillers, per_file):
        lines = []
        for k in range(f, min(fillers, f + per_file)):
            if k < len(graph_names):
                lines.append(card("", f"FUNCTION {graph_names[k]}(X)"))
                lines.append(card("", f"{graph_names[k]} = X"))
            else:
                lines.append(card("", f"SUBROUTINE D{k:04d}(X)"))
                lines.append(card("", f"X = X + {rng.randint(1, 9)}.0"))
            lines.append(card("", "END"))
        with open(os.path.join(args.dir, f"D{f // per_file:03d}.FOR"), "w", newline="") as out:
            out.writelines(lines)
    for name, callees in GRAPH.items():
        lines = [card("", "PROGRAM MAIN" if name == "MAIN" else f"SUBROUTINE {name}")]
        for callee in callees:
            lines.append(card("", f"CALL {callee}"))
        lines.append(card("", "END"))
        file = "MAIN.FOR" if name == "MAIN" else f"G{name}.FOR"
        with open(os.path.join(args.dir, file), "w", newline="") as out:
            out.writelines(lines)


def write_cyclic(args):
    """Routines that call nearly all of each other: a graph whose unpruned chart has no end in
    sight (every cycle repeats down to 50 sublevels), and whose pruned chart has one line per
    stored reference that the walk reaches."""
    rng = random.Random(args.seed)
    os.makedirs(args.dir, exist_ok=True)
    names = [f"R{k:03d}" for k in range(args.routines)]
    per_routine = args.references // args.routines
    assert 1 <= per_routine < args.routines
    assert 1 + args.routines + 5 + args.routines * per_routine <= 2000
    lines = [card("", "PROGRAM MAIN")]
    for callee in names[:5]:
        lines.append(card("", f"CALL {callee}"))
    lines.append(card("", "END"))
    with open(os.path.join(args.dir, "MAIN.FOR"), "w", newline="") as out:
        out.writelines(lines)
    for k, name in enumerate(names):
        others = [n for n in names if n != name]
        rng.shuffle(others)
        lines = [card("", f"SUBROUTINE {name}(X)")]
        for callee in others[:per_routine]:
            lines.append(card("", f"CALL {callee}(X)"))
        lines.append(card("", "END"))
        with open(os.path.join(args.dir, f"{name}.FOR"), "w", newline="") as out:
            out.writelines(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kind", choices=["scan", "chart", "cyclic"])
    parser.add_argument("dir")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--functions", action="store_true")
    parser.add_argument("--routines", type=int, default=20)
    parser.add_argument("--references", type=int, default=1500)
    args = parser.parse_args()
    if args.kind == "scan" and not 1 <= args.files <= 500:
        sys.exit("--files must be 1 to 500")
    if args.kind == "scan":
        write_scan(args)
    elif args.kind == "cyclic":
        write_cyclic(args)
    else:
        write_chart(args)


if __name__ == "__main__":
    main()
