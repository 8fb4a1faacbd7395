/*
 * Turns the graph gathered during the tree walk into DOT text, either as a string or as an output
 * file. Both ways run through one writer, which puts a header, then the nodes, then the edges into
 * the output's byte buffer. Nodes and edges hold only name numbers, so the graph must be passed
 * with the name table it was built over.
 */
#include "chart/dot_file.h"

#include "base/output_file.h"
#include "chart/chart_graph.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

// The main program is tested first, so it is bold whatever its declared flag says.
void appendNode(std::string& text, const ChartGraph& graph, const std::vector<GraphName>& names,
                std::int32_t name) {
  text += "  ";
  appendDotQuoted(text, names[at(name)].text);
  if (name == graph.mainProgram) {
    text += " [style=bold]";
  } else if (graph.declared[at(name)] == 0) {
    text += " [style=dashed]";
  }
  text += ";\n";
}

void appendEdge(std::string& text, const std::vector<GraphName>& names, const ChartGraphEdge& edge,
                bool callers) {
  // The callers chart shows a callee's block with its callers: the edge still points from
  // caller to callee.
  text += "  ";
  // With callers set, a pair gathered as caller F, callee MAIN is written "MAIN" -> "F".
  appendDotQuoted(text, names[at(callers ? edge.callee : edge.caller)].text);
  text += " -> ";
  appendDotQuoted(text, names[at(callers ? edge.caller : edge.callee)].text);
  // The kind is that of the first call shown with the pair; later calls of another kind leave the
  // style alone. Kinds not tested here give a plain solid edge.
  const std::int32_t kind = edge.kind;
  if (kind == kFunctionReferenceEntry) {
    text += " [style=dashed]";
  } else if (kind == kCandidateCallEntry) {
    text += " [style=dotted]";
  } else if (kind == kCandidateReferenceEntry) {
    text += " [style=dotted, arrowhead=empty]";
  }
  text += ";\n";
}

}  // namespace

void appendDotQuoted(std::string& out, std::string_view name) {
  out += '"';
  std::size_t plain = 0;
  // The run before the first special byte is copied in one piece: for Q"T that is Q, and the loop
  // below turns the rest into \"T.
  while (plain < name.size() && name[plain] != '"' && name[plain] != '\\' && name[plain] != '\0') {
    ++plain;
  }
  out.append(name.data(), plain);
  for (const char c : name.substr(plain)) {
    if (c == '"' || c == '\\') out += '\\';
    // Graphviz ends a quoted string at a NUL byte and refuses the whole file; a name that a
    // source file's NUL reached is still drawn, the byte shown as '?'.
    out += c == '\0' ? '?' : c;
  }
  out += '"';
}

std::string dotQuoted(std::string_view name) {
  std::string quoted;
  appendDotQuoted(quoted, name);
  return quoted;
}

void writeDotText(LineOutput& out, const ChartGraph& graph, const std::vector<GraphName>& names,
                  bool callers) {
  out.bytes += "digraph ";
  out.bytes += dotQuoted(names[at(graph.mainProgram)].text);
  out.bytes += " {\n";
  out.bytes += "  charset=\"latin1\";\n";
  out.bytes += "  node [shape=box];\n";
  for (const std::int32_t node : graph.nodes) {
    appendNode(out.bytes, graph, names, node);
    deliverWhenFull(out);
  }
  for (const ChartGraphEdge& edge : graph.edges) {
    appendEdge(out.bytes, names, edge, callers);
    deliverWhenFull(out);
  }
  out.bytes += "}\n";
}

std::string dotText(const ChartGraph& graph, const std::vector<GraphName>& names, bool callers) {
  LineOutput out = keptOutput();
  writeDotText(out, graph, names, callers);
  // The whole text is taken from the buffer here, so deliverWhenFull must have left this output's
  // bytes in place.
  return std::move(out.bytes);
}

std::string writeDotFile(const std::filesystem::path& dir, std::string_view fileStem,
                         const ChartGraph& graph, const std::vector<GraphName>& names,
                         bool callers) {
  OutputFile file;
  beginMadeOutputFile(file, dir, outputFileName(fileStem, kDotExtension));
  writeDotText(file.out, graph, names, callers);
  finishMadeOutputFile(file);
  return file.name;
}

}  // namespace callmap
