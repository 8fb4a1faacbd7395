// The tables the tree walk reads, when the chart is not that of the NameList as scanned: with
// --exclude the excluded names are left out, with --callers the calls are turned around. Both
// give a NameList and RoutineIndex of the same shape (blocks of a declaration entry and its
// distinct references, closed by the end marker), so the walk, the -F markers, --prune and the
// DOT file work on them unchanged. The tables' name lookup is left empty: nothing is stored
// after the scanning pass.
#pragma once

#include <string>
#include <vector>

#include "scanner/name_list.h"

namespace callmap {

// Every reference entry whose name a pattern matches is left out, and so everything below it
// in the chart; declarations stay, so the program charted may itself match.
void leaveOutExcluded(NameList& names, RoutineIndex& routines,
                      const std::vector<std::string>& patterns);

// One block per distinct name of the tables, in order of first appearance: the name (with the
// kind of its first declaration, SUBROUTINE when no file declares it), then each routine that
// calls or references it, once, in RoutineIndex order, with the kind of its reference. A
// routine's block of distinct references never names itself, and neither does a caller list.
void turnCallsAround(NameList& names, RoutineIndex& routines);

}  // namespace callmap
