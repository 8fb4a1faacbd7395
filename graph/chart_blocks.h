// The blocks the chart is walked over, when they are not the graph's own: with --callers the
// calls are turned around, with --exclude the excluded names are left out. Both are blocks of
// the same shape (a head and its distinct calls, the positions counted over both), so the walk,
// the -F markers, --prune and the DOT file work on them unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph/call_graph.h"

namespace callmap {

// Every call of a name that --exclude matches left out of `blocks`, and so everything below it
// in the chart; the heads stay, so the program charted may itself match.
ChartBlocks withoutExcluded(const CallGraph& graph, const ChartBlocks& blocks);

// One block per name of the graph's blocks, in the order of their first entry: the name (with
// the kind of its first declaration, SUBROUTINE when no file declares it), then each routine
// that calls or references it, once, in block order, with the kind of its call. A routine's
// block never names itself, and neither does a list of callers. No ENTRY point expands here, but
// a routine that calls an ENTRY point's name is a caller of the routine holding it as well.
ChartBlocks callersBlocks(const CallGraph& graph);

// The first block, in block order, whose head carries `rootName`, whatever its kind; 0 when
// there is none. The chart and the web page are both walked from it.
std::int32_t rootBlock(const CallGraph& graph, const ChartBlocks& blocks,
                       std::string_view rootName);

// The blocks the chart shows by the options: the graph's own, or those derived into `derived`.
const ChartBlocks& shownBlocks(const CallGraph& graph, bool callers,
                               const std::vector<std::string>& excluded, ChartBlocks& derived);

}  // namespace callmap
