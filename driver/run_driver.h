// The run driver: one run of the tool passes once through ten phases in a fixed order.
//
//   1 command line          6 scanning-pass set-up (name tables, chart file)
//   2 directory listing     7 scanning pass
//   3 program-name forms    8 case conversion
//   4 main-program search   9 tree derivation and chart writing
//   5 function pre-pass     10 completion lines
//
// A run ends after the usage text (status 0), after the completion lines (status 0) or at a
// fatal stop in any phase (status 1).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

struct RunContext;
struct RunStopped;

constexpr int kStatusComplete = 0;
constexpr int kStatusStopped = 1;

// Runs the tool once on the files of `workDir`. `arguments` are the words after the command
// name; every console byte goes to `console`. Returns the exit status.
int run(const std::vector<std::string>& arguments, const std::filesystem::path& workDir,
        std::ostream& console);

// Finishes the console on every way a run ends: the last line end, the console delivered,
// open files closed without writing more to them.
void endOfRun(RunContext& ctx);

// Ends a run at a fatal stop (base/run_stop.h): its report line, the stop message, then
// endOfRun.
void endStoppedRun(RunContext& ctx, const RunStopped& stopped);

}  // namespace callmap
