// The reading of the command line into RunOptions (base/run_options.h).
//
//   callmap <program name> [-E[0/F/Q]] [-N#] [-F] [-S] [-R] [-L] [long options]
//
// Every argument that begins with "--" is a long option (driver/long_options.h) and is taken
// out first, wherever it stands. What remains is read by the historical rules: the first
// argument is the program name; up to six options follow it; arguments after the seventh are
// ignored, and so is every one that names no option.
#pragma once

#include <cstddef>

#include "base/run_options.h"

namespace callmap {

struct RunContext;

constexpr int kArgumentsRead = 7;
constexpr int kMaxProgramNameLength = 8;
constexpr int kMaxUnlimitedProgramNameLength = 63;  // --unlimited
// --unlimited, a root holding "::" or "%": two names and what joins them.
constexpr int kMaxUnlimitedQualifiedNameLength = 2 * kMaxUnlimitedProgramNameLength + 2;
constexpr std::size_t kMaxExtensionLength = 16;  // an extension of --ext, without its dot

// What the command line asks for.
enum class CommandLineRequest {
  kRun,      // a run with ctx.options
  kUsage,    // no argument but long options: the usage text
  kHelp,     // --help: the usage text and the long options
  kVersion,  // --version: the version line
};

// Phase 1, the reading. Stops with "Unknown option: " on an argument beginning with "--" that
// names no long option (or gives a bad value), and with "Program-name wrong" on a bad program
// name; --help and --version are answered before either test. For a run, fills ctx.options.
// The phase's console lines are in driver/command_line_report.h.
CommandLineRequest readCommandLine(RunContext& ctx);

}  // namespace callmap
