// RunOptions: the settings of a run, taken from the command line by the driver
// (driver/run_options.h) and read by every phase, each taking it where it needs options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace callmap {

constexpr std::int32_t kDefaultMaxSublevels = 50;

// A directory whose files are read after those of the current one: --dir reads its own files,
// --src the files of its whole tree.
struct SourceDirectory {
  std::string path;  // as typed
  bool wholeTree = false;
  bool operator==(const SourceDirectory&) const = default;
};

struct RunOptions {
  // 20 characters: the first argument as typed, blank-filled; with --unlimited it is kept
  // whole when longer.
  std::string programName;
  std::int32_t programNameLength = 0;  // the first argument's full length
  // Five 4-character slots: .029 .FOR .for .Q   .q  (all blank with --ext).
  std::string extensionList;
  // Three 6-character slots, then 12 blanks: *.029| *.for| *.q|  ; with --ext, its patterns
  // *.EXT| one after the other, blank-filled to 30, as the console shows them.
  std::string patternList;
  std::int32_t maxSublevels = kDefaultMaxSublevels;
  std::string verticalString = "| ";
  std::string branchString = "|-";
  std::string lastBranchString = "\\-";
  bool extraSpacing = false;
  bool capitals = true;
  bool includeFunctions = false;
  bool fixedForm = false;    // --fixed-form: read sources by the standard fixed-form rules
  bool rectangular = false;  // -R: the line strings are those of code page 437
  bool dotGraph = false;     // --dot: the call graph also goes to <base>.DOT
  bool htmlPage = false;     // --html: the call tree also goes to the web page <base>.html
  bool utf8 = false;         // --utf8: with -R, the line strings are written as UTF-8
  bool prune = false;        // --prune: each routine's calls shown once
  bool unlimited = false;    // --unlimited: no capacity stops the run; names are kept whole
  bool xref = false;         // --xref: the cross-reference goes to <base>.XRF
  bool json = false;         // --json: the call graph goes to <base>.json
  bool callers = false;      // --callers: the chart shows who calls the program name
  // --exclude: the patterns of names left out of the charts, as typed, in order.
  std::vector<std::string> excluded;
  bool quiet = false;            // --quiet: only warnings, stops, hints and the completion lines
  bool sourceTrees = false;      // a --src is given: the current directory is read only when named
  bool longOptionGiven = false;  // any long option: the console may say more than it used to
  // --ext: the extensions as typed, without the dot, each once; when given they replace the
  // selection of -E.
  std::vector<std::string> extensions;
  // --dir and --src: the directories listed after the current one, in the order given.
  std::vector<SourceDirectory> directories;
};

}  // namespace callmap
