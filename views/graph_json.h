// The call graph for scripts, <PROGRAM>.json (--json): UTF-8, keys in a fixed order, each
// routine and each call an object on a line of its own, so that diff shows what changed
// between two versions of a code base. The schema is doc/callmap.schema.json.
//
//   {
//     "root": "MAIN",
//     "functionReferences": false,
//     "routines": [
//       {"name": "MAIN", "kind": "PROGRAM", "file": "MAIN.FOR", "line": 1, "reached": true, "used":
//       true},
//       ...
//     ],
//     "calls": [
//       {"caller": "MAIN", "callee": "INIT", "kind": "CALL", "file": "MAIN.FOR", "line": 3},
//       ...
//     ],
//     "declaredNowhere": ["DONE"],
//     "declaredMoreThanOnce": ["X"],
//     "excluded": ["XERBLA"]
//   }
//
// An ENTRY's object ends with "entryOf", the name of the routine holding it (whose calls are
// the entry's). Routines in name order (those of one name in reading order); calls by caller in
// that order, each caller's in reading order; the name lists in name order. Names and file names
// are bytes: a byte above 127 is taken as the Latin-1 character of that number.
#pragma once

#include <string>
#include <string_view>

#include "base/line_writer.h"
#include "graph/call_graph.h"

namespace callmap {

constexpr std::string_view kGraphJsonExtension = ".json";

// A text as a JSON string: quoted, '"', '\' and control characters escaped, Latin-1 as UTF-8;
// `forScript` escapes '<', '>' and '&' too (as \u003c, \u003e, \u0026), which mean the same
// in JSON, so that the string may stand inside an HTML script element.
void appendJsonQuoted(std::string& out, std::string_view text, bool forScript = false);
std::string jsonQuoted(std::string_view text);

// Appends the file's text to `out`, handing it on as it grows (deliverWhenFull).
void writeGraphJson(LineOutput& out, const CallGraph& graph);

// The whole text at once.
std::string renderGraphJson(const CallGraph& graph);

}  // namespace callmap
