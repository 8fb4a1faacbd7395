// The console lines of the command-line phase: the usage text, --help and --version, and the
// report of the options a run goes with.
#pragma once

namespace callmap {

struct LineOutput;
struct RunContext;

// The usage text, written when the command line holds no argument but long options.
void writeUsage(LineOutput& console);

// --help: the usage text, then one line for each long option.
void writeHelp(LineOutput& console);

// --version: "callmap " and the version of the build.
void writeVersion(LineOutput& console);

// An empty line, "Extensions used: " with the pattern list, and "Maximum sublevels: " with
// the depth limit in the fixed layout.
void writeOptionReport(RunContext& ctx);

}  // namespace callmap
