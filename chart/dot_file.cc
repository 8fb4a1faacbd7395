#include "chart/dot_file.h"

#include <fcntl.h>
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

// Creates the file or cuts an existing one to length 0. Opened without blocking, so that a
// FIFO nobody reads fails here instead of hanging; the flag is cleared once the file is open.
int createOrReplace(const std::filesystem::path& path) {
  return blockingAgain(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
}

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
  if (ctx.names.kinds[static_cast<std::size_t>(edge.entry)] == kFunctionReferenceEntry) {
    text += " [style=dashed]";
  }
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

void writeDotFile(RunContext& ctx) {
  CallGraph& graph = ctx.graph;
  std::string& dotFileName = ctx.dot.dotFileName;
  dotFileName =
      formOutputFileName(ctx.mainProgramName, ctx.options.programNameLength, kDotExtension);
  const std::string name(withoutTrailingBlanks(dotFileName));
  FileHandle handle(createOrReplace(ctx.workDir / name));
  if (!handle.isOpen()) {
    writeFree(ctx.console, {"Error opening file ", dotFileName});
    stopAfterReport(ctx);
  }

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
  const bool closed = handle.closeFile();
  if (!delivered || !closed) {
    writeFree(ctx.console, {"Error writing file ", dotFileName});
    stopAfterReport(ctx);
  }
}

}  // namespace callmap
