#!/bin/sh
# The built tool on output that the system cuts off: a chart, DOT or view file that reaches the
# file-size limit (ulimit -f, in 512-byte blocks), and a console pipe whose reader has gone.
# Each ends the run with status 1 and its message instead of killing the process.
#   process_entry_test.sh <callmap> chart|dot|xref|pipe
set -u
callmap=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "$1"
  exit 1
}

# Each argument as a line ended by CR LF.
lines() {
  for line in "$@"; do printf '%s\r\n' "$line"; done
}

# Fixed-form source lines, each ended by LF.
source_lines() {
  for line in "$@"; do printf '      %s\n' "$line"; done
}

# A main program calling 200 undeclared routines ROUT0001 to ROUT0200.
wide_main() {
  source_lines "PROGRAM MAIN"
  n=1
  while [ $n -le 200 ]; do
    source_lines "CALL ROUT$(printf '%04d' $n)"
    n=$((n + 1))
  done
  source_lines "END"
}

# The console of a run of main -EF on the single file MAIN.FOR up to the walk's heading.
console_until_tree() {
  lines "" "Extensions used:       *.for|                  " "Maximum sublevels:  50" \
    "Searching for MAIN.FOR            " "Found." "" "" "Listing all SUBROUTINE calls." \
    "MAIN.FOR    " "Capitalizing all names..." "" "Deriving TREE structure"
}

# Runs the tool in directory $1 with the limit of $2 blocks and the remaining arguments; the
# console goes to $1/console, the status to $1/status.
run_limited() {
  dir=$1 blocks=$2
  shift 2
  (cd "$dir" && ulimit -f "$blocks" && exec "$callmap" "$@" > console 2> /dev/null)
  echo $? > "$dir/status"
}

# Compares the status and the whole console of a run with the status $2 and the bytes of
# $dir/expected.
check_run() {
  dir=$1 status=$2
  [ "$(cat "$dir/status")" = "$status" ] || fail "status $(cat "$dir/status"), expected $status"
  cmp "$dir/console" "$dir/expected" || fail "the console differs from the one expected"
}

case $2 in
  chart)
    # A cycle charted down to 50 sublevels: a chart of about 3 KB against a limit of 512 bytes.
    mkdir cycle
    source_lines "PROGRAM MAIN" "CALL A" "END" "SUBROUTINE A" "CALL B" "END" \
      "SUBROUTINE B" "CALL C" "END" "SUBROUTINE C" "CALL A" "END" > cycle/MAIN.FOR
    run_limited cycle 1 main -EF
    { console_until_tree; lines "Error writing file MAIN.TRE            " " " ""; } > cycle/expected
    check_run cycle 1
    ;;
  dot)
    # 200 undeclared callees: a chart of about 3.5 KB fits the limit of 4 KB, the DOT file of
    # about 10 KB does not.
    mkdir wide plain
    wide_main > wide/MAIN.FOR
    cp wide/MAIN.FOR plain/
    run_limited wide 8 main -EF --dot
    { console_until_tree; lines "Error writing file MAIN.DOT            " " " ""; } > wide/expected
    check_run wide 1
    # The chart was complete before the DOT file was begun.
    run_limited plain unlimited main -EF
    [ "$(cat plain/status)" = 0 ] || fail "the run without --dot did not complete"
    cmp wide/MAIN.TRE plain/MAIN.TRE || fail "the chart is not the complete one"
    ;;
  xref)
    # The same 200 callees: the chart fits, the cross-reference of about 17 KB does not.
    mkdir wide
    wide_main > wide/MAIN.FOR
    run_limited wide 8 main -EF --xref
    { console_until_tree; lines "Error writing file MAIN.XRF            " " " ""; } > wide/expected
    check_run wide 1
    ;;
  pipe)
    # The reader closes its end before the tool starts (synchronised by a FIFO), so every
    # console write meets a pipe without a reader.
    mkdir closed plain
    source_lines "PROGRAM MAIN" "CALL A" "CALL B" "END" "SUBROUTINE A" "CALL B" "END" \
      > closed/MAIN.FOR
    cp closed/MAIN.FOR plain/
    mkfifo started
    {
      read -r _ < started
      (cd closed && exec "$callmap" main -EF 2> stderr)
      echo $? > closed/status
    } | (exec 0<&-; echo closed > started)
    [ "$(cat closed/status)" = 1 ] || fail "status $(cat closed/status), expected 1"
    printf 'callmap: error writing standard output\n' > expected_stderr
    cmp closed/stderr expected_stderr || fail "standard error differs"
    run_limited plain unlimited main -EF
    [ "$(cat plain/status)" = 0 ] || fail "the run on a plain console did not complete"
    cmp closed/MAIN.TRE plain/MAIN.TRE || fail "the chart is not the complete one"
    ;;
  *)
    fail "unknown case $2"
    ;;
esac
