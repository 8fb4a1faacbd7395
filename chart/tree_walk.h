// The tree walk (phase 9): finds the main program among the declarations and writes its call
// tree depth-first into the chart file; with --dot the same walk gathers the call graph. With
// --prune each routine's calls are shown once, and later entries of it refer to that line.
#pragma once

#include <string_view>

namespace callmap {

struct ChartFile;
struct ChartGraph;
struct LineOutput;
struct NameList;
struct RoutineIndex;
struct RunOptions;

// "Deriving TREE structure" on the console, the lookup of the routine named `rootName` (stop
// "Program not in list (did you use capitals/lower case?)"), the whole chart from the tables,
// and the chart file closed; with --dot the chart's graph gathered into `graph`.
void deriveTree(LineOutput& console, const RunOptions& options, const NameList& names,
                const RoutineIndex& routines, std::string_view rootName, ChartFile& chart,
                ChartGraph& graph);

}  // namespace callmap
