#!/usr/bin/env python3
"""Copies a real FORTRAN code base into a benchmark folder, every line cut to 72 columns.

  real_sources.py fcvs   SRC    DEST   every source of SRC (extensions .f, .for, .f77)
  real_sources.py dchkaa LAPACK DEST   the LAPACK test driver TESTING/LIN/dchkaa.F and every
                                       file of TESTING/LIN, TESTING/MATGEN, SRC, BLAS/SRC and
                                       INSTALL that it needs, directly or through another
  real_sources.py library LAPACK DEST  the whole library: every .f and .f90 file (any case) of
                                       LIBRARY_FOLDERS, copied whole into DEST/<folder>, and
                                       DEST/allcall.f, a program ALLCALL that calls every
                                       SUBROUTINE and refers to every FUNCTION they declare

Text past column 72 (the sequence numbers of the FCVS suite) stops the checker that the
benchmark compares with, so both tools read the cut files. Writes DEST, and DEST.files with the
copied names one a line; prints the main program's name, the extensions (comma-separated) and
the number of files (for library: DEST.files holds the paths below DEST, allcall.f
first). Exits with status 3 when SRC holds no such sources.

A file is needed when a name that it declares (SUBROUTINE, FUNCTION) stands in the code of a
needed file, outside comments and character constants. Where several files declare a name, the
first folder in the order above wins (the test versions of XERBLA and ILAENV in TESTING/LIN),
and within a folder the file named after the routine, then the first in sorted order.
"""

import os
import re
import shutil
import sys

FCVS_EXTENSIONS = {"f", "for", "f77"}
LAPACK_FOLDERS = ["TESTING/LIN", "TESTING/MATGEN", "SRC", "BLAS/SRC", "INSTALL"]
LIBRARY_FOLDERS = ["SRC", "BLAS/SRC", "TESTING/LIN", "TESTING/MATGEN", "TESTING/EIG", "INSTALL"]
LIBRARY_EXTENSIONS = {"f", "f90"}
DECLARATION = re.compile(
    r"^(?:(?:RECURSIVE|PURE|ELEMENTAL)\s+)*"
    r"(?:(?:INTEGER|REAL|LOGICAL|COMPLEX|DOUBLE\s*PRECISION|DOUBLE\s*COMPLEX|CHARACTER)"
    r"(?:\s*\*\s*(?:\d+|\(\s*\*\s*\)))?\s+)?"
    r"(SUBROUTINE|FUNCTION|PROGRAM)\s*([A-Z][A-Z0-9_]*)")
WORD = re.compile(r"[A-Z][A-Z0-9_]*")
CONSTANT = re.compile(r"'[^']*'?")


def cut(data):
    """Every line cut to 72 columns, its line end (LF or CR LF) kept."""
    lines = data.split(b"\n")
    for n, line in enumerate(lines):
        cr = line.endswith(b"\r")
        body = line[:-1] if cr else line
        if len(body) > 72:
            lines[n] = body[:72] + (b"\r" if cr else b"")
    return b"\n".join(lines)


def statements(data):
    """The code text of each fixed-form line (columns 7-72) in capitals, comments left out."""
    for line in data.decode("latin-1").splitlines():
        if not line or line[0] in "CcDd*!#":
            continue
        text = CONSTANT.sub("''", line[6:72].upper()).split("!")[0]
        if text.strip():
            yield text.strip()


def declarations(data):
    """(kind, name) of every declaration in a file."""
    return [m.groups() for m in map(DECLARATION.match, statements(data)) if m]


def copy(files, dest):
    if os.path.exists(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    names = []
    for path in files:
        name = os.path.basename(path)
        if name in names:
            sys.exit(f"two needed files are named {name}")
        names.append(name)
        with open(path, "rb") as f:
            data = f.read()
        with open(os.path.join(dest, name), "wb") as f:
            f.write(cut(data))
    names.sort(key=lambda n: n.encode())
    with open(dest + ".files", "w") as f:
        f.writelines(n + "\n" for n in names)
    extensions = sorted({n.rsplit(".", 1)[1] for n in names},
                        key=lambda e: (e.lower(), not e.islower()))
    return names, ",".join(extensions)


def fcvs(src, dest):
    files = sorted((os.path.join(src, n) for n in os.listdir(src)
                    if "." in n and n.rsplit(".", 1)[1].lower() in FCVS_EXTENSIONS
                    and os.path.isfile(os.path.join(src, n))), key=lambda p: p.encode())
    if not files:
        sys.exit(3)
    names, extensions = copy(files, dest)
    # The suite is a set of programs, one a file; the benchmark charts the first one.
    program = None
    for name in names:
        with open(os.path.join(dest, name), "rb") as f:
            program = next((n for kind, n in declarations(f.read()) if kind == "PROGRAM"), None)
        if program:
            break
    return program or names[0].rsplit(".", 1)[0].upper(), extensions, len(names)


def dchkaa(lapack, dest):
    driver = os.path.join(lapack, "TESTING/LIN/dchkaa.F")
    if not os.path.isfile(driver):
        sys.exit(3)
    words = {}  # path -> the words of its code
    choices = {}  # name -> (folder rank, not named after it, path) of each declaring file
    for rank, folder in enumerate(LAPACK_FOLDERS):
        folder = os.path.join(lapack, folder)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not (name.endswith(".f") or name.endswith(".F")) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            words[path] = {w for text in statements(data) for w in WORD.findall(text)}
            stem = name[:-2].upper()
            for _, declared in declarations(data):
                choices.setdefault(declared, []).append((rank, stem != declared, path))
    declared_in = {name: min(c)[2] for name, c in choices.items()}
    needed = [driver]
    seen = {driver}
    for path in needed:  # grows while it is walked
        for word in sorted(words[path]):
            other = declared_in.get(word)
            if other is not None and other not in seen:
                needed.append(other)
                seen.add(other)
    names, extensions = copy(needed, dest)
    return "DCHKAA", extensions, len(names)


def library(lapack, dest):
    """The files of the whole-library run, uncut (only the tool reads them)."""
    if os.path.exists(dest):
        shutil.rmtree(dest)
    files = []
    routines = {}  # name -> kind, in the order first declared
    for folder in LIBRARY_FOLDERS:
        source = os.path.join(lapack, folder)
        if not os.path.isdir(source):
            continue
        os.makedirs(os.path.join(dest, folder))
        for name in sorted(os.listdir(source), key=lambda n: n.encode()):
            path = os.path.join(source, name)
            if ("." not in name or name.rsplit(".", 1)[1].lower() not in LIBRARY_EXTENSIONS
                    or not os.path.isfile(path)):
                continue
            shutil.copyfile(path, os.path.join(dest, folder, name))
            files.append(f"{folder}/{name}")
            if name.lower().endswith(".f"):
                with open(path, "rb") as f:
                    for kind, declared in declarations(f.read()):
                        routines.setdefault(declared, kind)
    if not files:
        sys.exit(3)
    lines = ["      PROGRAM ALLCALL"]
    for name, kind in routines.items():
        if kind == "FUNCTION":
            lines.append(f"      X = {name}(1)")
        elif kind == "SUBROUTINE":
            lines.append(f"      CALL {name}")
    lines.append("      END")
    with open(os.path.join(dest, "allcall.f"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(dest + ".files", "w") as f:
        f.writelines(n + "\n" for n in ["allcall.f"] + files)
    return "ALLCALL", "f,f90", len(files) + 1


def main():
    kinds = {"fcvs": fcvs, "dchkaa": dchkaa, "library": library}
    if len(sys.argv) != 4 or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    kind, src, dest = sys.argv[1:]
    if not os.path.isdir(src):
        sys.exit(3)
    program, extensions, count = kinds[kind](src, dest)
    print(program, extensions, count)


if __name__ == "__main__":
    main()
