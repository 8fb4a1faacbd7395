// RunOptions: the settings of a run, taken from the command line.
//
//   callmap <program name> [-E[0/F/Q]] [-N#] [-F] [-S] [-R] [-L] [--fixed-form] [--dot]
//           [--utf8]
//
// The first argument is always the program name; up to six options follow it. Arguments after
// the seventh are ignored, and so is every argument that names no option. Options that begin
// with "--" switch on behaviour beyond the historical tool; without them every byte of the
// output is the historical one.
#pragma once

#include <cstdint>
#include <string>

namespace callmap {

struct RunContext;

constexpr int kArgumentsRead = 7;
constexpr int kMaxProgramNameLength = 8;
constexpr std::int32_t kDefaultMaxSublevels = 50;
constexpr std::size_t kIndentPairs = 100;

struct RunOptions {
  std::string programName;             // 20 characters: the first argument as typed, blank-filled
  std::int32_t programNameLength = 0;  // the first argument's full length
  std::string extensionList;           // five 4-character slots: .029 .FOR .for .Q   .q
  std::string patternList;  // three 6-character slots, then 12 blanks: *.029| *.for| *.q|
  std::int32_t maxSublevels = kDefaultMaxSublevels;
  std::string verticalString = "| ";
  std::string branchString = "|-";
  std::string lastBranchString = "\\-";
  std::string indentString;  // 100 copies of verticalString; the tree walk's working margin
  bool extraSpacing = false;
  bool capitals = true;
  bool includeFunctions = false;
  bool fixedForm = false;    // --fixed-form: read sources by the standard fixed-form rules
  bool rectangular = false;  // -R: the line strings are those of code page 437
  bool dotGraph = false;     // --dot: the call graph also goes to <base>.DOT
  bool utf8 = false;         // --utf8: with -R, the line strings are written as UTF-8
  bool prune = false;        // --prune: each routine's calls shown once, then referred to
};

// Phase 1, the reading: false when the command line holds no argument (the usage text is
// due); stops with "Program-name wrong" on a bad program name; otherwise fills ctx.options and
// returns true. The phase's console lines are in driver/command_line_report.h.
bool readCommandLine(RunContext& ctx);

}  // namespace callmap
