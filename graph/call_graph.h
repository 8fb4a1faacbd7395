// The call graph: the record of what the files read declare and call, built once after the case
// conversion, for the views that read it (--xref, --json and the like).
//
// Every declaration the scanning pass met is a routine, a refused second declaration of a name
// included; every call site is a call, a routine's call of itself and each repeated call of
// the same routine included, whatever the chart makes of them. A name is one number for all of
// it: routines, callees and the root refer to CallGraph::names. Places are the file as the run
// names it (the file list's name, "DIR/NAME" for a file of --dir) and the line from 1: of a
// declaration, the statement's first line; of a call, the line that holds the callee's name.
//
// Reached means: some chain of calls leads from the root to the routine, through the declaration
// each name is used by (with -F function references count, as they are recorded only then).
// -N and --exclude shape the charts only; they change nothing here.
#pragma once

#include <cstdint>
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

struct GraphCall {
  std::int32_t caller = 0;  // index into routines
  std::int32_t callee = 0;  // index into names
  CallKind kind = CallKind::kCall;
  SourcePlace place;
  // A candidate: the callee is one of the procedures that the generic or binding `via` (named
  // as the chart names its line) may stand for; empty for a call the sources decide.
  std::string via;
};

struct CallGraph {
  std::vector<std::string> files;      // every file read, in reading order
  std::vector<GraphName> names;        // every name declared or called, in order of appearance
  std::vector<GraphRoutine> routines;  // every declaration, in reading order
  std::vector<GraphCall> calls;        // every call site, in reading order (so by caller)
  std::int32_t root = -1;              // the name charted from, -1 when no file holds it
  bool functionReferences = false;     // -F: function references were recorded
};

}  // namespace callmap
