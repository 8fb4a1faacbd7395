// The tree walk (phase 9): finds the main program among the declarations and writes its call
// tree depth-first into the chart file; with --dot the same walk gathers the call graph. With
// --prune each routine's calls are shown once, and later entries of it refer to that line.
#pragma once

namespace callmap {

struct RunContext;

// "Deriving TREE structure", the main-program lookup (stop "Program not in list (did you use
// capitals/lower case?)"), the whole chart, and the chart file closed.
void deriveTree(RunContext& ctx);

}  // namespace callmap
