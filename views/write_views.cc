#include "views/write_views.h"

#include <utility>

#include "base/output_file.h"
#include "chart/chart_file.h"
#include "driver/run_context.h"
#include "views/cross_reference.h"
#include "views/graph_json.h"
#include "views/html_page.h"
#include "views/page_data.h"

namespace callmap {
namespace {

void writeView(RunContext& ctx, std::string_view extension, std::string text,
               std::vector<std::string>& written) {
  const std::string fileName =
      formOutputFileName(ctx.mainProgramName, ctx.options.programNameLength, extension);
  writeWholeOutputFile(ctx.console, ctx.workDir, fileName, std::move(text));
  written.push_back(fileName);
}

}  // namespace

bool asksForGraph(const RunOptions& options) {
  return options.xref || options.json || options.htmlPage;
}

void writeViews(RunContext& ctx, std::vector<std::string>& written) {
  if (ctx.options.xref) {
    writeView(ctx, kCrossReferenceExtension, renderCrossReference(ctx.callGraph), written);
  }
  if (ctx.options.json) {
    writeView(ctx, kGraphJsonExtension, renderGraphJson(ctx.callGraph), written);
  }
  if (ctx.options.htmlPage) {
    PageData page = buildPageData(ctx.callGraph, ctx.names, ctx.routines, ctx.mainProgramName,
                                  ctx.options.maxSublevels);
    page.command = commandLineText(ctx.arguments);
    page.callers = ctx.options.callers;
    page.functionMarker = ctx.options.capitals ? "(F)" : "(f)";
    writeView(ctx, kHtmlExtension, renderHtmlPage(page), written);
  }
}

}  // namespace callmap
