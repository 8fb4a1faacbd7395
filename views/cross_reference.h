// The cross-reference <PROGRAM>.XRF (--xref): every routine of the call graph with where it is,
// what it calls, who calls it and whether the root reaches it, then the names declared nowhere,
// the routines not reached and the names declared more than once. One fact per line, each line
// ended by LF, so that grep finds it; a place is file:line, as compilers and editors write it.
//
//   callmap cross-reference of MAIN
//   FUNCTIONs are reached only by CALL: the run had no -F.
//   excluded from the charts: XERBLA
//
//   MAIN PROGRAM MAIN.FOR:1 reached
//   MAIN calls INIT at MAIN.FOR:3 MAIN.FOR:9
//   INIT SUBROUTINE UTIL.FOR:1 reached
//   INIT called by MAIN at MAIN.FOR:3 MAIN.FOR:9
//
//   declared nowhere: DONE called by MAIN at MAIN.FOR:5
//   not reached: DEAD SUBROUTINE UTIL.FOR:20
//   declared more than once: X SUBROUTINE A.FOR:1 used
//   declared more than once: X SUBROUTINE B.FOR:3 not used
//
// Routines stand in name order (those of one name in reading order), each followed by the
// names it calls ("calls") or, with -F, references ("references"), each once, in the order of
// their first site, with every site; then by the routines that call or reference its name,
// each once, in reading order, with every site. Only the routine a name is used by lists who
// calls the name; an ENTRY's next line names the routine that holds it ("ALT entry of BASE"),
// whose calls are the entry's. A routine's state is "reached", "not reached", or "not used" for a
// declaration that calls never lead to (refused as a duplicate, or a second one of the name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/line_writer.h"
#include "graph/call_graph.h"

namespace callmap {

constexpr std::string_view kCrossReferenceExtension = ".XRF";

// Appends the file's text to `out`, handing it on as it grows (deliverWhenFull).
void writeCrossReference(LineOutput& out, const CallGraph& graph);

// The whole text at once.
std::string renderCrossReference(const CallGraph& graph);

}  // namespace callmap
