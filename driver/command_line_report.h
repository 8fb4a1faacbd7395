// The console lines of the command-line phase: the usage text, and the report of the options
// a run goes with.
#pragma once

namespace callmap {

struct LineOutput;
struct RunContext;

// The usage text, written when the command line holds no argument.
void writeUsage(LineOutput& console);

// An empty line, "Extensions used: " with the pattern list, and "Maximum sublevels: " with
// the depth limit in the fixed layout.
void writeOptionReport(RunContext& ctx);

}  // namespace callmap
