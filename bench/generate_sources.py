#!/usr/bin/env python3
"""Writes synthetic FORTRAN code bases, fixed form and free form, for the callmap benchmarks.

The output depends only on the arguments: every choice comes from one seeded generator.
Every code base stays within the tool's capacities (at most 2000 NameList entries, at most
500 FUNCTION names, at most 500 files per extension).

  generate_sources.py scan   DIR [--megabytes M] [--files N] [--functions] [--seed S]
  generate_sources.py chart  DIR [--routines R] [--seed S]
  generate_sources.py cyclic DIR [--routines R] [--references N] [--seed S]
  generate_sources.py free   DIR [--megabytes M] [--files N] [--seed S]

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

free: N free-form files (main.f90 with `program main`, one module per other file), about M
megabytes in all, in the style of modern code: lower-case keywords (every eighth file in
capitals), `!` comments, `&` continuations, `;`, labels, construct names, character constants
holding `!`, `;`, `&` and the word CALL, lines of up to about 470 characters, `#` lines, an
interface block. Module i holds, after CONTAINS, the subroutine of node i of a binary tree
(calling nodes 2i+1 and 2i+2) and a FUNCTION that it references throughout; every fifth
subroutine has an internal subroutine after its own CONTAINS, every fifth calls a library
routine that no file declares, every tenth calls a type-bound procedure. Within the default
capacities: names of at most 17 characters, 1899 NameList entries for 500 files. The files
are valid Fortran (gfortran -fsyntax-only -cpp -ffree-line-length-none accepts each, the
modules of the higher nodes first). Run the tool as: callmap main --ext=f90.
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


# Free form: names in lower case in the sources (the tool stores them in capitals), at most
# 17 characters.
FREE_STEMS = ["flux", "grad", "heat", "pres", "visc", "dens", "mesh", "wave", "tide", "wind",
              "soil", "cell", "edge", "face", "node", "part"]
FREE_VERBS = ["solve", "update", "apply", "build", "reduce", "smooth", "relax", "advect"]
FREE_FUNCTIONS = ["norm", "dot", "eval", "rate", "peak", "mean"]
FREE_LIBRARY = ["log_event", "timer_start", "timer_stop", "halo_exchange", "write_checkpoint",
                "trace_value", "flush_output"]
FREE_REALS = ["x", "y", "z", "dt", "tol", "err", "rho", "vel", "area", "total"]
FREE_INTEGERS = ["i", "j", "k", "n", "m", "ierr", "iter", "nloc"]
FREE_ARRAYS = ["a", "b", "work", "q", "flux_in"]
FREE_LOCALS = ["real(8) :: x, y, z, dt, tol, err, rho, vel, area, total",
               "real(8) :: work(100), q(100), flux_in(100)",
               "integer :: i, j, k, m, ierr, iter, nloc",
               "character(len=80) :: msg"]
FREE_WORDS = ["compute the", "update", "check", "loop over", "normalise", "exchange",
              "accumulate", "apply"]
FREE_THINGS = ["residual", "halo cells", "boundary values", "time step", "coefficients",
               "fluxes", "error estimate", "work array"]


class FreeRoutine:
    """Writes the free-form lines of one file; body() fills a routine to about `target` bytes."""

    def __init__(self, rng, capitals):
        self.rng = rng
        self.capitals = capitals  # the whole file in capitals, as older code is written
        self.indent = 0
        self.lines = []
        self.size = 0
        self.label = 100
        self.callees = []  # every name the routine calls
        self.children = []  # those of them that are tree subroutines
        self.internal = None  # the internal subroutine, where there is one
        self.function = None
        self.typebound = False

    def emit(self, text, comment=None):
        line = " " * self.indent + text if text else ""
        if self.capitals or self.rng.random() < 0.03:
            line = line.upper()
        if comment is not None:
            line += "  ! " + comment
        self.lines.append(line + "\n")
        self.size += len(line) + 1

    def next_label(self):
        self.label += 10
        return self.label

    def remark(self):
        r = self.rng
        return f"{r.choice(FREE_WORDS)} {r.choice(FREE_THINGS)}"

    def comment(self):
        r = self.rng
        k = r.random()
        if k < 0.15 and self.callees:
            self.emit(f"! call {r.choice(self.callees)} again once the {r.choice(FREE_THINGS)} "
                      "converge")
        elif k < 0.2:
            self.emit("!$omp parallel do private(i, j)")
        else:
            self.emit("! " + self.remark())

    def operand(self):
        r = self.rng
        k = r.random()
        if k < 0.3:
            return r.choice(FREE_REALS)
        if k < 0.55:
            return f"{r.choice(FREE_ARRAYS)}({r.choice(FREE_INTEGERS)})"
        if k < 0.62:
            return f"{r.choice(FREE_ARRAYS)}({r.choice(FREE_INTEGERS)} + 1)"
        if k < 0.75 and self.function is not None:
            return f"{self.function}({r.choice(FREE_REALS)}, {r.choice(FREE_INTEGERS)})"
        if k < 0.85:
            return f"{r.choice(['sqrt', 'abs', 'exp'])}({r.choice(FREE_REALS)})"
        return f"{r.randint(1, 99)}.{r.randint(0, 9)}d0"

    def expression(self, terms):
        r = self.rng
        parts = [self.operand()]
        for _ in range(terms - 1):
            parts.append(r.choice([" + ", " - ", " * ", "/", "*"]))
            parts.append(self.operand())
        return "".join(parts)

    def target(self):
        r = self.rng
        if r.random() < 0.5:
            return r.choice(FREE_REALS)
        return f"{r.choice(FREE_ARRAYS)}({r.choice(FREE_INTEGERS)})"

    def assignment(self):
        r = self.rng
        comment = self.remark() if r.random() < 0.2 else None
        self.emit(f"{self.target()} = {self.expression(r.randint(1, 5))}", comment)

    def semicolons(self):
        r = self.rng
        parts = [f"{r.choice(FREE_INTEGERS)} = {r.randint(0, 9)}" for _ in range(r.randint(2, 3))]
        parts.append(f"{r.choice(FREE_REALS)} = 0.0d0")
        self.emit("; ".join(parts))

    def continued(self):
        r = self.rng
        self.emit(f"{r.choice(FREE_REALS)} = {self.expression(3)} + &")
        self.indent += 4
        for _ in range(r.randint(1, 3)):
            lead = r.choice(["& ", ""])
            if r.random() < 0.2:
                self.emit("! a comment line between continued lines")
            comment = self.remark() if r.random() < 0.2 else None
            self.emit(f"{lead}{self.expression(3)} - &", comment)
        self.emit(f"{r.choice(['& ', ''])}{self.operand()}")
        self.indent -= 4

    def long_line(self):
        r = self.rng
        text = f"{self.target()} = {self.expression(4)}"
        length = r.randint(140, 400)
        while len(text) < length:
            text += f" + {self.expression(3)}"
        self.emit(text)

    def arguments(self, callee):
        """Arguments that fit the callee: a tree subroutine, the internal one or a library one."""
        r = self.rng
        if callee in self.children:
            return r.choice(["a, b, n", "work, q, k", "a(1:n), b, m", "b, a, nloc"])
        return f"{r.choice(FREE_REALS)}, {r.choice(FREE_INTEGERS)}"

    def call(self):
        r = self.rng
        callee = r.choice(self.callees)
        args = self.arguments(callee)
        if r.random() < 0.1:
            callee = callee.title()  # mixed case: the same name
        text = f"call {callee}({args})"
        k = r.random()
        if k < 0.25:
            self.emit(f"if ({r.choice(FREE_INTEGERS)} > 0) {text}")
        elif k < 0.4:
            self.emit(f"{r.choice(FREE_REALS)} = 0.0d0; {text}")
        elif k < 0.5:
            self.emit(f"{self.next_label()} {text}")
        elif k < 0.65:
            first, rest = args.split(", ", 1)
            self.emit(f"call {callee}({first}, &")
            self.emit(f"     & {rest})")
        elif k < 0.7 and self.typebound:
            self.emit(f"call g%reset({r.choice(FREE_INTEGERS)})")
        else:
            self.emit(text, self.remark() if r.random() < 0.2 else None)

    def io(self):
        r = self.rng
        k = r.random()
        if k < 0.3:
            label = self.next_label()
            self.emit(f"write(6, {label}) {r.choice(FREE_REALS)}, {r.choice(FREE_INTEGERS)}")
            self.emit(f"{label} format(1x, 'step ', es12.4, i6)")
        elif k < 0.5:
            self.emit(f"write(*, '(a, es12.4)') 'residual ! not a comment; still text', "
                      f"{r.choice(FREE_REALS)}")
        elif k < 0.65:
            callee = r.choice(self.callees) if self.callees else "nothing"
            self.emit(f"print *, \"call {callee} failed\", 'it''s & done'")
        elif k < 0.8:
            self.emit("msg = 'a message that runs &")
            self.emit(f"    &across two lines: call {r.choice(FREE_LIBRARY)}; ok'")
        else:
            self.emit(f"read(5, *) {r.choice(FREE_INTEGERS)}, {r.choice(FREE_REALS)}")

    def block(self, statements):
        self.indent += 2
        for statement in statements:
            statement()
        self.indent -= 2

    def if_block(self):
        r = self.rng
        self.emit(f"if ({r.choice(FREE_REALS)} > {r.choice(FREE_REALS)}) then")
        self.block([self.assignment])
        self.emit(f"else if ({r.choice(FREE_INTEGERS)} == 0) then")
        self.block([self.assignment] + ([self.call] if self.callees and r.random() < 0.3 else []))
        self.emit("else")
        self.block([self.assignment])
        self.emit("end if")

    def do_loop(self):
        r = self.rng
        k = r.random()
        index = r.choice(["i", "j", "k"])
        if k < 0.2:
            label = self.next_label()
            self.emit(f"do {label} {index} = 1, {r.choice(FREE_INTEGERS)}")
            end = f"{label} continue"
        elif k < 0.4:
            name = f"sweep{self.next_label()}"
            self.emit(f"{name}: do {index} = 1, {r.choice(FREE_INTEGERS)}")
            end = f"end do {name}"
        else:
            self.emit(f"do {index} = 1, {r.choice(FREE_INTEGERS)}")
            end = "end do"
        self.indent += 2
        for _ in range(r.randint(1, 5)):
            self.assignment()
        if r.random() < 0.2:
            self.emit(f"if ({r.choice(FREE_REALS)} < tol) exit")
        self.indent -= 2
        self.emit(end)

    def select_case(self):
        r = self.rng
        self.emit(f"select case ({r.choice(FREE_INTEGERS)})")
        for value in ["1", "2:4"]:
            self.emit(f"case ({value})")
            self.block([self.assignment])
        self.emit("case default")
        self.block([lambda: self.emit(f"ierr = {r.randint(1, 9)}")])
        self.emit("end select")

    def preprocessor(self):
        self.lines.append("#ifdef DEBUG_TRACE\n")
        self.size += 19
        self.emit(f"print *, '{self.remark()}', {self.rng.choice(FREE_REALS)}")
        self.lines.append("#endif\n")
        self.size += 7

    def body(self, target):
        r = self.rng
        while self.size < target:
            k = r.random()
            if k < 0.12:
                self.comment()
            elif k < 0.36:
                self.assignment()
            elif k < 0.42:
                self.semicolons()
            elif k < 0.5:
                self.continued()
            elif k < 0.53:
                self.long_line()
            elif k < 0.62:
                self.if_block()
            elif k < 0.72:
                self.do_loop()
            elif k < 0.75:
                self.select_case()
            elif k < 0.85:
                self.io()
            elif k < 0.9 and self.callees:
                self.call()
            elif k < 0.91:
                self.preprocessor()
            elif k < 0.93:
                self.emit("")
            else:
                self.assignment()


def write_free(args):
    rng = random.Random(args.seed)
    files = args.files
    os.makedirs(args.dir, exist_ok=True)
    stems = [rng.choice(FREE_STEMS) for _ in range(files)]
    subroutines = ["main"] + [f"{stems[i]}_{rng.choice(FREE_VERBS)}_{i:03d}"
                              for i in range(1, files)]
    functions = [None] + [f"{stems[i]}_{rng.choice(FREE_FUNCTIONS)}_{i:03d}"
                          for i in range(1, files)]
    modules = [None] + [f"{stems[i]}_mod_{i:03d}" for i in range(1, files)]
    per_file = args.megabytes * 1_000_000 // files
    entries = 0  # NameList entries: the declarations and each routine's distinct references
    for i in range(files):
        children = [c for c in (2 * i + 1, 2 * i + 2) if c < files]
        internal = f"{stems[i]}_inner_{i:03d}" if i % 5 == 1 else None
        reset = f"{stems[i]}_reset_{i:03d}" if i % 10 == 3 else None
        library = rng.choice(FREE_LIBRARY) if i % 5 == 2 or i == 0 else None
        out = FreeRoutine(rng, capitals=i % 8 == 7)
        out.children = [subroutines[c] for c in children]
        out.internal = internal
        out.callees = out.children + [n for n in (internal, library) if n]
        out.function = functions[i]
        out.typebound = reset is not None
        declared = [subroutines[i], functions[i], internal, reset]
        entries += sum(1 for n in declared if n) + len(out.callees) + out.typebound  # %RESET
        uses = [f"use {modules[c]}, only: {subroutines[c]}" for c in children]
        out.emit(f"! {subroutines[i]}: {out.remark()}")
        if i == 0:
            out.emit("program main")
            out.indent = 2
            for line in uses + ["implicit none", "interface", "  subroutine abort_run(code)",
                                "    integer, intent(in) :: code", "  end subroutine abort_run",
                                "end interface", "real(8) :: a(100), b(100)", "integer :: n"]:
                out.emit(line)
            for line in FREE_LOCALS:
                out.emit(line)
            out.body(per_file)
            out.indent = 0
            out.emit("end program main")
        else:
            out.emit(f"module {modules[i]}")
            out.indent = 2
            for line in uses + ["implicit none", "private",
                                f"public :: {subroutines[i]}, {functions[i]}"]:
                out.emit(line)
            if reset:
                for line in ["type, public :: grid_t", "  integer :: nx = 0", "contains",
                             f"  procedure :: reset => {reset}", "end type grid_t"]:
                    out.emit(line)
            out.indent = 0
            out.emit("contains")
            out.indent = 2
            out.emit(f"subroutine {subroutines[i]}(a, b, n)")
            out.indent = 4
            out.emit("real(8), intent(inout) :: a(:), b(:)")
            out.emit("integer, intent(inout) :: n")
            for line in FREE_LOCALS:
                out.emit(line)
            if reset:
                out.emit("type(grid_t) :: g")
            out.body(per_file - 600)
            out.emit("if (ierr /= 0) go to 999")
            out.lines.append("999 continue\n")
            if internal:
                out.indent = 2
                out.emit("contains")
                out.indent = 4
                for line in [f"subroutine {internal}(x, n)", "  real(8), intent(inout) :: x",
                             "  integer, intent(in) :: n", "  x = x * n + 1.0d0",
                             f"end subroutine {internal}"]:
                    out.emit(line)
            out.indent = 2
            out.emit(f"end subroutine {subroutines[i]}")
            out.emit("")
            head = rng.choice([f"pure function {functions[i]}(x, n) result(r)",
                               f"real(8) function {functions[i]}(x, n)",
                               f"elemental real(8) function {functions[i]}(x, n)"])
            result = "r" if head.endswith("(r)") else functions[i]
            out.emit(head)
            for line in ["  real(8), intent(in) :: x", "  integer, intent(in) :: n"] + \
                    (["  real(8) :: r"] if result == "r" else []) + \
                    [f"  {result} = x * 2.0d0 + n", f"end function {functions[i]}"]:
                out.emit(line)
            if reset:
                for line in ["", f"subroutine {reset}(self, n)",
                             "  class(grid_t), intent(inout) :: self",
                             "  integer, intent(in) :: n", "  self%nx = n",
                             f"end subroutine {reset}"]:
                    out.emit(line)
            out.indent = 0
            out.emit(f"end module {modules[i]}")
        name = "main.f90" if i == 0 else f"{stems[i]}_{i:03d}.f90"
        with open(os.path.join(args.dir, name), "w", newline="") as f:
            f.writelines(out.lines)
    assert entries < 2000, entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kind", choices=["scan", "chart", "cyclic", "free"])
    parser.add_argument("dir")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--functions", action="store_true")
    parser.add_argument("--routines", type=int, default=20)
    parser.add_argument("--references", type=int, default=1500)
    args = parser.parse_args()
    if args.kind in ("scan", "free") and not 1 <= args.files <= 500:
        sys.exit("--files must be 1 to 500")
    if args.kind == "scan":
        write_scan(args)
    elif args.kind == "free":
        write_free(args)
    elif args.kind == "cyclic":
        write_cyclic(args)
    else:
        write_chart(args)


if __name__ == "__main__":
    main()
