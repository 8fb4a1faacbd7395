#!/usr/bin/env python3
"""Writes a synthetic free-form Fortran code base for the callmap benchmarks.

The output depends only on the arguments: every choice comes from one seeded generator.
The code base stays within the tool's capacities (at most 2000 NameList entries, at most 500
FUNCTION names, at most 500 files per extension).

  generate_free_form.py DIR [--megabytes M] [--files N] [--functions] [--seed S]

N files (main.f90, r001.f90, ...), about M megabytes in all. main.f90 holds the main program,
every other file a module with one module procedure after CONTAINS, and with --functions a
module FUNCTION too. Routine i calls routines 2i+1 and 2i+2 (a binary tree, so the chart is
small). Without --functions each routine also calls two library routines that no file
declares (500 + 499 + 1000 = 1999 entries); with --functions each routine references its
module's FUNCTION throughout, and the other FUNCTION names turn up where they are no reference
(in character constants, or inside longer names): 1000 + 499 + 500 = 1999 entries, 500
FUNCTION names. The statement mix: comment lines and trailing comments, assignments, IF
blocks, DO loops with construct names, statements joined by ";", "&" continuations (some
inside a character constant), labels and FORMATs, logical-IF CALLs, interface blocks,
preprocessor lines, lines in lower, upper and mixed case. Run the tool as:
callmap main --ext=f90 [-F].
"""

import argparse
import os
import random
import sys

LIBRARY = ["xerbla", "dcopy", "dscal", "daxpy", "dnrm2", "idamax", "sgemv", "sort_r",
           "timer", "err_msg", "get_arg", "put_rec", "heaps", "spline", "quadr", "lsq_fit",
           "fft_rc", "rng_set", "plot_xy", "close_f"]
SCALARS = ["x", "y", "z", "t", "s", "r", "dt", "x_min", "x_max", "tol", "err", "sum_x"]
INTEGERS = ["i", "j", "k", "n", "m", "l", "ier", "nit"]
ARRAYS = ["a", "b", "c", "w", "xv", "yv"]
STEMS = ["area", "dist", "norm", "eval", "flux", "grad", "heat", "pres", "volm", "rate",
         "dens", "visc", "enth", "angl", "torq", "mass"]
TYPES = ["real", "integer", "logical", "double precision", "real(kind=8)", "real(dp)",
         "character(len=8)", "complex(8)", "pure real", "elemental integer"]


class Routine:
    """Writes the lines of one routine body until it holds about `target` bytes."""

    def __init__(self, rng, callees, function, other_functions):
        self.rng = rng
        self.callees = callees
        self.function = function
        self.others = other_functions
        self.label = 100
        self.depth = 2
        self.lines = []
        self.size = 0

    def emit(self, text, indent=None):
        r = self.rng
        k = r.random()
        if k < 0.05:
            text = text.upper()
        elif k < 0.08:
            text = " ".join(w.capitalize() for w in text.split(" "))
        line = " " * (self.depth * 2 if indent is None else indent) + text + "\n"
        self.lines.append(line)
        self.size += len(line)

    def comment(self):
        r = self.rng
        words = r.choice(["compute the", "update", "check", "loop over", "normalise",
                          "write out", "read in", "initialise"])
        thing = r.choice(["residual", "mesh points", "boundary values", "time step",
                          "coefficients", "results", "error estimate", "work array"])
        self.emit(f"! {words} {thing}")

    def operand(self):
        r = self.rng
        k = r.random()
        if k < 0.35:
            return r.choice(SCALARS)
        if k < 0.65:
            return f"{r.choice(ARRAYS)}({r.choice(INTEGERS)})"
        if k < 0.75:
            return f"{r.choice(ARRAYS)}({r.choice(INTEGERS)}, {r.choice(INTEGERS)})"
        if k < 0.85 and self.function is not None:
            return f"{self.function}({r.choice(SCALARS)}, {r.choice(INTEGERS)})"
        return f"{r.randint(1, 99)}.{r.randint(0, 9)}_dp"

    def expression(self, terms):
        r = self.rng
        parts = [self.operand()]
        for _ in range(terms - 1):
            parts.append(r.choice([" + ", " - ", "*", "/", " * "]))
            parts.append(self.operand())
        return "".join(parts)

    def assignment_text(self):
        r = self.rng
        target = r.choice([r.choice(SCALARS), f"{r.choice(ARRAYS)}({r.choice(INTEGERS)})"])
        return f"{target} = {self.expression(r.randint(1, 4))}"

    def assignment(self):
        r = self.rng
        text = self.assignment_text()
        k = r.random()
        if k < 0.15:
            text += f"   ! {r.choice(['see above', 'scaled', 'in place', 'once more'])}"
        elif k < 0.25:
            text += f"; {r.choice(INTEGERS)} = {r.choice(INTEGERS)} + 1"
        self.emit(text)

    def continued(self):
        r = self.rng
        self.emit(f"{r.choice(SCALARS)} = {self.expression(3)} + &")
        for _ in range(r.randint(1, 3)):
            lead = r.choice(["", "", "& "])
            self.emit(f"  {lead}{self.expression(3)} - &")
        self.emit(f"  {self.operand()}")

    def call(self):
        r = self.rng
        callee = r.choice(self.callees)
        args = ", ".join(r.sample(SCALARS + INTEGERS, r.randint(0, 4)))
        text = f"call {callee}({args})" if args else f"call {callee}"
        if r.random() < 0.3:
            text = f"if ({r.choice(INTEGERS)} > 0) {text}"
        self.emit(text)

    def io(self):
        r = self.rng
        self.label += 10
        k = r.random()
        if k < 0.3:
            self.emit(f"write (*, {self.label}) {r.choice(SCALARS)}, {r.choice(INTEGERS)}")
            self.emit(f"{self.label} format (1x, 'result ', f10.4, i6)", indent=0)
        elif k < 0.5:
            self.emit(f"read (*, *) {r.choice(INTEGERS)}, {r.choice(SCALARS)}")
        elif k < 0.7 and self.others:
            # A FUNCTION name that is no reference: inside a character constant.
            self.emit(f"print *, '{r.choice(self.others)}(x) done; not a call!', "
                      f"{r.choice(SCALARS)}")
        elif k < 0.85:
            self.emit(f"print '(a)', 'call {r.choice(LIBRARY)} failed, &")
            self.emit(f"   &see the log'")
        else:
            self.emit(f"write (*, '(a, i4)') \"it's step\", {r.choice(INTEGERS)}")

    def if_block(self):
        r = self.rng
        self.emit(f"if ({r.choice(SCALARS)} > {r.choice(SCALARS)}) then")
        self.depth += 1
        self.assignment()
        if self.others and r.random() < 0.3:
            # Inside a longer name: no reference.
            self.emit(f"x_{r.choice(self.others)} = {self.operand()}")
        self.depth -= 1
        self.emit("else")
        self.depth += 1
        self.assignment()
        self.depth -= 1
        self.emit("end if")
        if r.random() < 0.5:
            self.emit(f"if ({r.choice(INTEGERS)} < 0) {r.choice(INTEGERS)} = 0")

    def do_loop(self):
        r = self.rng
        name = r.choice(["", "", "sweep: ", "outer: "])
        self.emit(f"{name}do {r.choice(INTEGERS)} = 1, {r.choice(INTEGERS)}")
        self.depth += 1
        for _ in range(r.randint(1, 5)):
            self.assignment()
        self.depth -= 1
        self.emit("end do" + (" " + name[:-2] if name else ""))

    def preprocessor(self):
        self.lines.append("#ifdef TRACE\n")
        self.emit(f"print *, 'trace', {self.rng.choice(SCALARS)}")
        self.lines.append("#endif\n")
        self.size += 20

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
            elif k < 0.91:
                self.preprocessor()
            elif k < 0.93:
                self.lines.append("\n")
                self.size += 1
            else:
                self.assignment()


def function_names(rng, count):
    names = set()
    while len(names) < count:
        names.add(f"{rng.choice(STEMS)}_{rng.randint(0, 999)}")
    result = sorted(names)
    rng.shuffle(result)
    return result


def write(args):
    rng = random.Random(args.seed)
    files = args.files
    os.makedirs(args.dir, exist_ok=True)
    names = ["main"] + [f"r{i:03d}" for i in range(1, files)]
    functions = function_names(rng, files) if args.functions else []
    per_file = args.megabytes * 1_000_000 // files
    for i, name in enumerate(names):
        children = [names[c] for c in (2 * i + 1, 2 * i + 2) if c < files]
        callees = children if args.functions else children + rng.sample(LIBRARY, 2)
        if not callees:
            callees = [rng.choice(LIBRARY)] if not args.functions else []
        function = functions[i] if functions else None
        others = [f for f in functions if f != function]
        routine = Routine(rng, callees, function, others)
        routine.depth = 0
        if i == 0:
            routine.emit("program main")
            for child in children:
                routine.emit(f"  use m_{child}")
        else:
            routine.emit(f"! Module of {name}: one routine and its helpers.")
            routine.emit(f"module m_{name}")
            for child in children:
                routine.emit(f"  use m_{child}")
            routine.emit("  implicit none")
            routine.emit("  interface")
            routine.emit(f"    subroutine {name}_hook(x)")
            routine.emit("      real, intent(in) :: x")
            routine.emit(f"    end subroutine {name}_hook")
            routine.emit("  end interface")
            routine.emit("contains")
            routine.emit(f"  recursive subroutine {name}(a, b, n)")
        routine.depth = 2
        routine.emit("real(dp) :: a(100), b(100), c(100), w(100), xv(10, 10), yv(10, 10)")
        routine.emit("integer :: i, j, k, n, m, l, ier, nit")
        function_size = 300 if function is not None else 0
        routine.body(per_file - function_size)
        routine.depth = 0
        routine.callees = []
        routine.function = None
        head = f"{rng.choice(TYPES)} function {function}(x, n)" if function else None
        if i == 0:
            if head:
                routine.emit("contains")
                routine.emit(f"  {head}")
                routine.emit(f"    {function} = x * 2.0 + n")
                routine.emit(f"  end function {function}")
            routine.emit("end program main")
        else:
            routine.emit(f"  end subroutine {name}")
            if head:
                routine.emit(f"  {head}")
                routine.emit(f"    {function} = x * 2.0 + n")
                routine.emit(f"  end function {function}")
            routine.emit(f"end module m_{name}")
        with open(os.path.join(args.dir, f"{name}.f90"), "w", newline="") as f:
            f.writelines(routine.lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dir")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--functions", action="store_true")
    args = parser.parse_args()
    if not 1 <= args.files <= 500:
        sys.exit("--files must be 1 to 500")
    write(args)


if __name__ == "__main__":
    main()
