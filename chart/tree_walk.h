// The tree walk (phase 9): finds the main program among the heads of the call graph's blocks and
// writes its call tree depth-first into the chart file; with --dot the same walk gathers the
// chart's graph. With
// --prune each routine's calls are shown once, and later entries of it refer to that line.
#pragma once

#include <cstdint>
#include <string_view>

namespace callmap {

// The deepest level the walk can reach: -N takes one digit, the default is 50. The web page's
// tree stops there too.
constexpr std::int32_t kDeepestLevel = 50;

struct CallGraph;
struct ChartBlocks;
struct ChartFile;
struct ChartGraph;
struct LineOutput;
struct RunOptions;

// "Deriving TREE structure" on the console, the lookup of the block headed by `rootName` (stop
// "Program not in list (did you use capitals/lower case?)"), the whole chart from `blocks` (the
// graph's own or derived from it), its names those of `graph`, and the chart file closed; with
// --dot the chart's graph gathered into `chartGraph`.
void deriveTree(LineOutput& console, const RunOptions& options, const CallGraph& graph,
                const ChartBlocks& blocks, std::string_view rootName, ChartFile& chart,
                ChartGraph& chartGraph);

}  // namespace callmap
