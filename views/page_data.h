// What the web page of --html shows: the tree, the routines with their calls, and the lists of
// the cross-reference, as plain records that the page renderer turns into bytes.
//
// The tree is read from the blocks the chart's walk read (so --exclude and --callers shape it as
// they shape the chart); everything else comes from the call graph, which keeps every routine,
// call and place. Routines are the graph's names, numbered in name order (bytes compared as
// unsigned), a name declared nowhere included; the tree and the calls refer to them by number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

struct CallGraph;
struct ChartBlocks;

// Flags of a call and of a tree line.
constexpr std::uint8_t kFunctionReferenceFlag = 1;  // a function reference, not a CALL
constexpr std::uint8_t kCandidateFlag = 2;          // one of the routines a call may reach

struct PageRoutine {
  std::string name;
  std::string_view kind;   // "PROGRAM", "SUBROUTINE", "FUNCTION", "ENTRY"; "" if declared nowhere
  std::int32_t file = -1;  // into PageData::files; -1 where it is not known
  std::int32_t line = 0;   // the declaration's line; 0 where it is not known
  bool reached = false;    // the root reaches it by calls (and with -F function references)
};

struct PageCall {
  std::int32_t routine = 0;
  std::uint8_t flags = 0;
};

// One line of the tree, in the order of the pruned chart: the root is line 0 at depth 0.
struct PageTreeLine {
  std::int32_t routine = 0;
  std::int32_t see = -1;   // a line of a routine whose calls another line shows: that line
  std::int16_t depth = 0;  // at most the walk's deepest level and one
  std::uint8_t flags = 0;
};

struct PageDuplicate {
  std::int32_t routine = 0;
  std::vector<std::int32_t> places;  // file, line, file, line, ...: every declaration
  std::int32_t used = 0;             // the one the name is used by, counted from 0
};

struct PageData {
  std::string command;                 // the command line, as a shell would take it
  std::span<const std::string> files;  // the files read, as the console names them
  bool callers = false;                // the tree shows callers instead of calls (--callers)
  std::string functionMarker;          // "(F)" or "(f)"
  std::vector<PageRoutine> routines;
  // Per routine, each callee once, in call order: routine r's are calls[callStart[r],
  // callStart[r + 1]).
  std::vector<PageCall> calls;
  std::vector<std::int32_t> callStart = {0};
  std::vector<PageTreeLine> tree;
  std::vector<PageDuplicate> declaredTwice;  // in name order
  std::vector<std::string> excluded;         // the names --exclude matched, in name order
};

// The command line as one text: "callmap" and each argument, one quoted for a POSIX shell where
// it holds anything but letters, digits and - _ . / = , + : @ %.
std::string commandLineText(const std::vector<std::string>& arguments);

// The page's data after the tree walk: the routines, calls and lists of the graph, and the tree
// of the blocks the walk read as the pruned chart shows it from `root`, each routine's calls
// once, down to `maxSublevels` levels below the root's calls. The command line, the function
// marker and the direction are the caller's to fill in.
PageData buildPageData(const CallGraph& graph, const ChartBlocks& blocks, std::string_view root,
                       std::int32_t maxSublevels);

}  // namespace callmap
