#include "chart/dot_file.h"

#include "base/output_file.h"
#include "chart/call_graph.h"
#include "chart/chart_file.h"
#include "driver/run_context.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

void appendNode(std::string& text, const CallGraph& graph, const NameList& names,
                std::int32_t name) {
  text += "  ";
  text += dotQuoted(nameAt(names, name));
  if (name == graph.mainProgram) {
    text += " [style=bold]";
  } else if (graph.declared[at(name)] == 0) {
    text += " [style=dashed]";
  }
  text += ";\n";
}

void appendEdge(std::string& text, const NameList& names, const CallGraphEdge& edge) {
  text += "  ";
  text += dotQuoted(nameAt(names, edge.caller));
  text += " -> ";
  text += dotQuoted(nameAt(names, edge.entry));
  if (names.kinds[at(edge.entry)] == kFunctionReferenceEntry) text += " [style=dashed]";
  text += ";\n";
}

}  // namespace

std::string dotQuoted(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string dotText(const CallGraph& graph, const NameList& names) {
  std::string text = "digraph " + dotQuoted(nameAt(names, graph.mainProgram)) + " {\n";
  text += "  charset=\"latin1\";\n";
  text += "  node [shape=box];\n";
  for (const std::int32_t node : graph.nodes) appendNode(text, graph, names, node);
  for (const CallGraphEdge& edge : graph.edges) appendEdge(text, names, edge);
  text += "}\n";
  return text;
}

void writeDotFile(RunContext& ctx) {
  ctx.dot.dotFileName =
      formOutputFileName(ctx.mainProgramName, ctx.options.programNameLength, kDotExtension);
  writeWholeOutputFile(ctx.console, ctx.workDir, ctx.dot.dotFileName,
                       dotText(ctx.graph, ctx.names));
}

}  // namespace callmap
