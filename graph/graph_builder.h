// Building the call graph (after the case conversion): from the site log, with the
// RoutineIndex to tell which declaration of a name the chart expands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph/call_graph.h"
#include "scanner/name_list.h"
#include "scanner/site_log.h"

namespace callmap {

// The graph of the sites logged over `files`. `root` is the name charted from, in the chart
// case (trailing blanks not counting). A name is used by the first of its stored declarations
// whose block holds a reference, or else by its first stored one, as the chart expands it; the
// root's routine is its first stored declaration, whatever its block. An ENTRY leads to its
// holder. Reached is set from the root. A name that a pattern of --exclude matches is marked
// excluded; nothing else changes for it.
CallGraph buildCallGraph(const SiteLog& log, const RoutineIndex& routines,
                         const std::vector<std::string>& files, std::string_view root,
                         bool functionReferences, const std::vector<std::string>& excluded);

// The routines in name order (byte order of the names), those of one name in reading order.
std::vector<std::int32_t> routinesByName(const CallGraph& graph);

// The names in name order.
std::vector<std::int32_t> namesByName(const CallGraph& graph);

}  // namespace callmap
