#!/bin/sh
# Builds the seed corpora of the three fuzz targets from the example program and a few small
# fixtures: make_corpus.sh <source dir> <corpus dir>. Creates <corpus dir>/{source,run,command_line}.
set -eu
src=$1
out=$2
mkdir -p "$out/source" "$out/run" "$out/command_line"

# Small fixtures: each shows one rule of the reader or of recognition.
fixture() {  # fixture <name> <text, printf format>
  printf "$2" > "$out/source/$1"
}
fixture declarations '      PROGRAM MAIN\n      CALL A\n      END\n      SUBROUTINE A\n      CALL B(1, 2)\n      END\n      REAL FUNCTION F(X)\n      F = X\n      END\n'
fixture continuation '      PROGRAM MAIN\n      CALL\n     1 LONGNAME\n     2(1)\n      X = F(1) + G(2)\n      END\n      INTEGER FUNCTION G(I)\n      END\n      FUNCTION F(Y)\n      END\n'
fixture comments 'C     CALL NEVER\nc     call never\n      program main\n      call low\n* STAR\n! BANG\n      CALL ONE ! TWO\n      X = '"'"'CALL NO'"'"'\n      END\n'
fixture crlf_tail '      PROGRAM M\r\n      CALL A\r\n\tCALL TAB\r\n      CALL A                                                        CALL IGNORED\r\n\032\000'
fixture errors '      SUBROUTINE\n      CALL\n      FUNCTION F\n      SUBROUTINE ABCDEFGHIJKLMNOPQRSTUVWXYZ\n'
fixture duplicates '      SUBROUTINE A\n      CALL B\n      SUBROUTINE A\n      CALL C\n      CALL A\n      CALL B\n      CALL B\n'
fixture free_form 'module m ! a module\n  interface\n    function g(x)\n    end function\n  end interface\ncontains\n  recursive real(kind=8) function f(x) result(y); y = g(x)\n  end function\n  subroutine s\n10  if (f(1) > 0) call t%%u(2)%%v(3)\n    print *, '"'"'call no &\n      &more!'"'"', "f(2)" ; call w\n#ifdef X\n    call a(b, &\n           c)\n#endif\n  end subroutine\nend module m\nsubmodule (m) n\ncontains\n  module procedure f\n    call x\n  end procedure\nend submodule\n'
fixture fixed_form_rules '\tPROGRAM MAIN\n#if X\n      CALL\n     $  SPLIT(1)\n#endif\n      INTERFACE\n        LOGICAL FUNCTION SEL(X)\n        END FUNCTION\n      END INTERFACE\n      X = AREA(1) + VOL(2)\n      END\n      RECURSIVE REAL FUNCTION AREA(R) RESULT(A)\n      A = AREA(R)\n      CALL AREA\n      ENTRY VOL(R)\n10\tCALL SEL\n\t1 (2)\n      END\n'
fixture split_heads '      REAL\n     &FUNCTION F(X)\n      END IF\n      X = FULL(1)\n      INTE\n     &R\n     &F\n     &ACE\n      REAL F\n*\n     &UNCTION G(X)\n      END INTERFACE\n\tREAL FU\n\t1NCTION H(X) ! note\n      EN\n     &TRY E\n      SU\n     &B\n     &ROUTINE S\n      ENTRY NOT\n'
for f in "$src"/example/*; do
  cp "$f" "$out/source/$(basename "$f")"
done

# Whole runs: the argument line, then the files.
run_seed() {  # run_seed <name> <argument line> <file>...
  name=$1 arguments=$2
  shift 2
  {
    printf '%s\n' "$arguments"
    for f in "$@"; do
      printf '@@ %s\n' "$(basename "$f")"
      cat "$f"
    done
  } > "$out/run/$name"
}
run_seed survey_ef "survey	-EF" "$src"/example/*
run_seed survey_functions "SURVEY	-EF	-F	-S	-R	-L" "$src"/example/*
run_seed survey_pages "survey	-EF	-F	--html	--dot	-N4" "$src"/example/*
run_seed survey_views "survey	-EF	-F	--xref	--json	--exclude=E*,f?tang" "$src"/example/*
run_seed survey_callers "errmsg	-EF	--callers	--prune	--xref	--dot" "$src"/example/*
run_seed survey_fixed "SURVEY	-EF	-F	--fixed-form	-N3" "$src"/example/*
cp "$out/source/fixed_form_rules" "$out/MAIN.FOR"
run_seed fixed_prune "MAIN	-EF	-F	--fixed-form	--prune	--dot" "$out/MAIN.FOR"
rm "$out/MAIN.FOR"
run_seed main_029 "MAIN	-E0FQ	-F" "$out/source/declarations"
printf 'MAIN\t-E0\n@@ MAIN.029\n      PROGRAM MAIN\n      CALL MAIN\n@@ MAIN.TRE\nOLD CHART\n' > "$out/run/old_chart"
# Three routines calling each other twice over: the chart doubles with each of its 50 levels
# and meets the targets' file size limit.
printf 'MAIN\n@@ MAIN.029\n      PROGRAM MAIN\n      CALL A\n      SUBROUTINE A\n      CALL B\n      CALL C\n      SUBROUTINE B\n      CALL C\n      CALL A\n      SUBROUTINE C\n      CALL A\n      CALL B\n' > "$out/run/doubling"
# A CR in an argument and in a file name: both reach the console as they stand.
printf 'MAIN\t-S\r\n@@ MAIN.029\n      PROGRAM MAIN\n      CALL A\n      SUBROUTINE A\n      CALL B\n      CALL C\n      SUBROUTINE B\n      CALL C\n      CALL A\n@@ C\r.029\n      SUBROUTINE C\n      CALL A\n      CALL B\n' > "$out/run/carriage_returns"
printf '\n' > "$out/run/usage"
printf 'TOOLONGNAME\n' > "$out/run/name_wrong"
printf 'X\n@@ Y.029\n      PROGRAM Y\n' > "$out/run/not_found"
printf 'Y\t--ext=f\t--unlimited\n@@ y_test.f\n      PROGRAM Y\n      CALL A_ROUTINE_NAME_LONGER_THAN_20\n' > "$out/run/ext_unlimited"
# Name resolution: a module, a generic, a type with an extension, a USE rename.
printf 'P\t--ext=f90\t-F\t--prune\t--dot\n@@ m.f90\nmodule m\n  type :: t\n  contains\n    procedure :: run => run_t\n  end type\n  type, extends(t) :: u\n  contains\n    procedure :: run => run_u\n  end type\n  interface make\n    module procedure make_a, make_b\n  end interface\ncontains\n  subroutine run_t(self)\n    class(t) :: self\n  end subroutine\n  subroutine run_u(self)\n    class(u) :: self\n  end subroutine\n  function make_a(x)\n    make_a = x\n  end function\n  function make_b(x, y)\n    make_b = x\n  end function\nend module\n@@ p.f90\nprogram p\n  use m, only: t, u, build => make\n  class(t), allocatable :: s\n  type(u) :: v\n  x = build(1.0)\n  call s%%run()\n  call v%%run()\ncontains\n  subroutine run_t()\n  end subroutine\nend program\n' > "$out/run/name_resolution"

# Command lines: the arguments separated by NUL bytes.
cl() {  # cl <name> <arguments, printf format>
  printf -- "$2" > "$out/command_line/$1"
}
cl usage ''
cl main 'MAIN'
cl main_all 'MAIN\000-E0FQ\000-F\000-S\000-R\000-L\000-N9'
cl main_lower 'main\000-EF\000-N0\000--fixed-form'
cl options 'MAIN\000-EQ\000-N5\000-F\000--FIXED-FORM\000-X\000-S\000extra'
cl wrong 'TOOLONGNAME\000-EF'
cl empty '\000-F'
cl path '../MAIN\000-EF'
cl long_options '--fixed-form\000MAIN\000-EF\000--ext=029,for,Q\000--DIR=.\000--unlimited\000--'
cl help 'MAIN\000--help'
cl version '--version'
cl unknown 'MAIN\000--ext=f,,g'
cl no_directory 'MAIN\000--dir=missing'
