// The call graph: the record of what the files read declare and call, built once after the case
// conversion, read by the chart's walk, the DOT file and the views (--xref, --json and the like).
//
// Built in every run; the routines, calls and places only when a view asks for them, from the
// sites the scanning pass logged then. Every declaration the scanning pass met is a routine, a
// refused second declaration of a name included; every call site is a call, a routine's call of
// itself and each repeated call of the same routine included, whatever the chart makes of them. A
// name is one number for all of it: routines, callees and the root refer to CallGraph::names.
// Places are the file as the run names it (the file list's name, "DIR/NAME" for a file of --dir)
// and the line from 1: of a declaration, the statement's first line; of a call, the line that holds
// the callee's name.
//
// Reached means: some chain of calls leads from the root to the routine, through the declaration
// each name is used by (with -F function references count, as they are recorded only then).
// -N and --exclude shape the charts only; they change nothing here.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

enum class RoutineKind : std::uint8_t {
  kProgram,
  kSubroutine,
  kFunction,
  // An ENTRY statement's name: another way into the routine that holds it (`holder`), whose
  // calls are the entry's; it has no calls of its own. Calls of the name reach the holder.
  kEntry,
};

// The kind as the views write it: "PROGRAM", "SUBROUTINE", "FUNCTION" or "ENTRY".
constexpr std::string_view routineKindWord(RoutineKind kind) {
  switch (kind) {
    case RoutineKind::kProgram:
      return "PROGRAM";
    case RoutineKind::kFunction:
      return "FUNCTION";
    case RoutineKind::kEntry:
      return "ENTRY";
    case RoutineKind::kSubroutine:
      break;
  }
  return "SUBROUTINE";
}

enum class CallKind : std::uint8_t {
  kCall,       // a CALL statement
  kReference,  // with -F, a reference to a FUNCTION in an expression
};

struct SourcePlace {
  std::int32_t file = 0;  // index into CallGraph::files
  std::int32_t line = 0;  // from 1
};

struct GraphName {
  std::string text;               // in the chart case
  std::int32_t routine = -1;      // the routine the name is used by (index into routines), or -1
                                  // when no file declares it
  std::int32_t declarations = 0;  // how many routines carry the name
  bool excluded = false;          // matched by --exclude
  // A site names it: the views' record holds it. A name only the chart's blocks hold (the line
  // of an open generic or binding, above its candidates) is not recorded.
  bool recorded = false;
};

struct GraphRoutine {
  std::int32_t name = 0;  // index into CallGraph::names
  RoutineKind kind = RoutineKind::kSubroutine;
  SourcePlace place;
  // A refused declaration of a name stored before with the same kind: its calls are recorded
  // here, but no call ever reaches it.
  bool refused = false;
  std::int32_t holder = 0;     // of an ENTRY, the routine holding it; of any other, itself
  bool reached = false;        // from the root
  std::int32_t firstCall = 0;  // its calls are calls[firstCall, endCall)
  std::int32_t endCall = 0;
};

// A call site, in 16 bytes: the caller is the routine whose range of calls holds it.
struct GraphCall {
  std::int32_t callee = 0;  // index into names
  SourcePlace place;
  // A candidate: the callee is one of the procedures that the generic or binding
  // CallGraph::vias[via] (named as the chart names its line) may stand for; -1 for a call the
  // sources decide.
  std::int32_t via : 31 = -1;
  CallKind kind : 1 = CallKind::kCall;
};

// One entry of the chart's blocks: a routine's name at the head of its block, or a name it calls.
struct BlockEntry {
  std::int32_t name = 0;  // index into CallGraph::names
  std::int32_t kind = 0;  // an EntryKind: of the declaration, of the call or of the reference
};

// An ENTRY point's name as the chart expands it: into the block of the routine holding it.
struct BlockEntryPoint {
  std::int32_t name = 0;   // index into CallGraph::names
  std::int32_t block = 0;  // the block of the routine holding it, from 1
};

// The calls as the chart walks them. One block per stored declaration, in the order stored: the
// routine's name, then each name it calls, once, in the order of its first call and with that
// call's kind (a declaration refused as a duplicate has no block; a call of the routine's own
// name is left out where the file's form leaves it out). Entries count from 1 over the heads and
// the calls alike, so that every call shown has a position of its own: the walk's re-entry rule
// compares these positions, and the DOT file notes each once.
struct ChartBlocks {
  std::vector<BlockEntry> entries;  // element 0 unused
  // start[k], k from 1: the position of block k's head; start[count + 1], one past the last
  // entry, closes the last block.
  std::vector<std::int32_t> start;
  std::int32_t count = 0;
  std::vector<BlockEntryPoint> entryPoints;  // in block order; names that nothing calls left out
};

struct CallGraph {
  // Every file read, in reading order, when sites are logged: the run's list, which the graph
  // only refers to.
  std::span<const std::string> files;
  // Every name declared or called: first those of the chart's blocks, in the order of their
  // first entry (so a name's number tells which one the blocks met first), then the other ones
  // the sites hold, in order of appearance.
  std::vector<GraphName> names;
  std::vector<GraphRoutine> routines;  // every declaration, in reading order
  // Every call site, in reading order (so by caller). In blocks, as the site log holds them: the
  // graph takes them from the log block by block, so the two never hold all of them at once.
  std::deque<GraphCall> calls;
  std::vector<std::string> vias;    // the lines candidates are of, each once
  ChartBlocks blocks;               // the calls as the chart walks them, in every run
  std::int32_t root = -1;           // the name charted from, -1 when no site records it
  bool functionReferences = false;  // -F: function references were recorded
};

// The name of entry p of `blocks`.
inline std::string_view blockName(const CallGraph& graph, const ChartBlocks& blocks,
                                  std::int32_t p) {
  return graph.names[static_cast<std::size_t>(blocks.entries[static_cast<std::size_t>(p)].name)]
      .text;
}

}  // namespace callmap
