// The DOT file <PROGRAM>.DOT (--dot): the call graph of the chart as a Graphviz digraph.
//
//   digraph "MAIN" {
//     charset="latin1";
//     node [shape=box];
//     "MAIN" [style=bold];
//     "DONE" [style=dashed];
//     "MAIN" -> "DONE";
//     "WORK" -> "SQRTX" [style=dashed];
//   }
//
// First the nodes, then the edges, each in the order of its first appearance in the chart, one
// to a line, lines ended by LF. The main program is bold, a name that no source declares has a
// dashed outline, and a function reference is a dashed edge. Every name is a quoted ID, so any
// byte may stand in it; charset latin1 lets Graphviz take every byte as one character.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_writer.h"

namespace callmap {

struct ChartGraph;
struct GraphName;

constexpr std::string_view kDotExtension = ".DOT";

// A name as a DOT quoted ID: in double quotes, with '"' and '\' escaped by a backslash and a NUL
// byte, which Graphviz cannot read there, written as '?'.
std::string dotQuoted(std::string_view name);
void appendDotQuoted(std::string& out, std::string_view name);

// The whole DOT text of the graph gathered by the walk, its names those of the call graph. With
// `callers` the graph is that of the callers chart (--callers), whose edges the walk gathered
// from callee to caller: each is turned to point from caller to callee.
std::string dotText(const ChartGraph& graph, const std::vector<GraphName>& names, bool callers);

// The same text appended to `out`, handed on as it grows (deliverWhenFull).
void writeDotText(LineOutput& out, const ChartGraph& graph, const std::vector<GraphName>& names,
                  bool callers);

// After the chart is closed: writes the DOT text to `fileStem`.DOT in `dir`, an output file
// written as it is made (base/output_file.h), and returns its name as the console shows it.
// Stops with "Error opening file " or "Error writing file " and that name.
std::string writeDotFile(const std::filesystem::path& dir, std::string_view fileStem,
                         const ChartGraph& graph, const std::vector<GraphName>& names,
                         bool callers);

}  // namespace callmap
