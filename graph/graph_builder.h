// Building the call graph (after the case conversion): the chart's blocks from the NameList and
// the RoutineIndex, the routines and calls from the site log, with the RoutineIndex to tell which
// declaration of a name the chart expands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph/call_graph.h"
#include "scanner/name_list.h"
#include "scanner/site_log.h"

namespace callmap {

// The graph of the NameList's blocks and of the sites logged over `files` (the routines, calls
// and files stay empty when the log is not recording), which it refers to: they must outlast it.
// The log's calls are taken: it is left without them. `root` is the name charted from, in the chart
// case (trailing blanks not counting). A name is used by the first of its stored declarations whose
// block holds a reference, or else by its first stored one, as the chart expands it; the root's
// routine is its first stored declaration, whatever its block. An ENTRY leads to its holder.
// Reached is set from the root. A name that a pattern of --exclude matches is marked excluded;
// nothing else changes for it.
CallGraph buildCallGraph(SiteLog& log, const NameList& names, const RoutineIndex& routines,
                         const std::vector<std::string>& files, std::string_view root,
                         bool functionReferences, const std::vector<std::string>& excluded);

// The routines in name order (byte order of the names), those of one name in reading order.
std::vector<std::int32_t> routinesByName(const CallGraph& graph);

// The names the sites record, in name order.
std::vector<std::int32_t> namesByName(const CallGraph& graph);

}  // namespace callmap
