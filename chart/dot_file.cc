#include "chart/dot_file.h"

#include <unistd.h>

#include "base/file_handle.h"
#include "base/line_writer.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "chart/call_graph.h"
#include "chart/chart_file.h"
#include "driver/run_context.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

void appendNode(std::string& text, const RunContext& ctx, std::int32_t name) {
  const CallGraph& graph = ctx.graph;
  text += "  ";
  text += dotQuoted(nameAt(ctx.names, name));
  if (name == graph.mainProgram) {
    text += " [style=bold]";
  } else if (graph.declared[static_cast<std::size_t>(name)] == 0) {
    text += " [style=dashed]";
  }
  text += ";\n";
}

void appendEdge(std::string& text, const RunContext& ctx, const CallGraphEdge& edge) {
  text += "  ";
  text += dotQuoted(nameAt(ctx.names, edge.caller));
  text += " -> ";
  text += dotQuoted(nameAt(ctx.names, edge.entry));
  const std::int32_t kind = ctx.names.kinds[static_cast<std::size_t>(edge.entry)];
  if (kind == kFunctionReferenceEntry) {
    text += " [style=dashed]";
  } else if (kind == kCandidateCallEntry) {
    text += " [style=dotted]";
  } else if (kind == kCandidateReferenceEntry) {
    text += " [style=dotted, arrowhead=empty]";
  }
  text += ";\n";
}

// A DOT file that cannot be cut, written or closed ends the run; the chart is complete by then.
[[noreturn]] void stopWritingFailed(RunContext& ctx) {
  writeFree(ctx.console, {"Error writing file ", ctx.dot.dotFileName});
  stopAfterReport(ctx);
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

void writeDotFile(RunContext& ctx) {
  CallGraph& graph = ctx.graph;
  std::string& dotFileName = ctx.dot.dotFileName;
  dotFileName =
      formOutputFileName(ctx.mainProgramName, ctx.options.programNameLength, kDotExtension);
  const std::string name(withoutTrailingBlanks(dotFileName));
  // Opened as the chart is, so that a read-only file is refused and kept as it was; only then
  // is a regular file cut to length 0.
  bool regularFile = false;
  FileHandle handle(openForWriting(ctx.workDir / name, regularFile));
  if (!handle.isOpen()) {
    writeFree(ctx.console, {"Error opening file ", dotFileName});
    stopAfterReport(ctx);
  }
  if (regularFile && ::ftruncate(handle.fd, 0) != 0) stopWritingFailed(ctx);

  LineOutput out;
  out.fd = handle.fd;
  std::string& text = out.bytes;
  text += "digraph " + dotQuoted(nameAt(ctx.names, graph.mainProgram)) + " {\n";
  text += "  charset=\"latin1\";\n";
  text += "  node [shape=box];\n";
  for (const std::int32_t node : graph.nodes) {
    appendNode(text, ctx, node);
    deliverWhenFull(out);
  }
  for (const CallGraphEdge& edge : graph.edges) {
    appendEdge(text, ctx, edge);
    deliverWhenFull(out);
  }
  text += "}\n";

  const bool delivered = deliverOutput(out);
  if (!handle.closeFile() || !delivered) stopWritingFailed(ctx);
}

}  // namespace callmap
