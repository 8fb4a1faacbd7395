/*
 * Collects the page's data from the run context, opens the output, and writes the page from one
 * string rendered in memory. The name is formed first, since both the path and the error messages
 * use it. A failure to open, cut, deliver or close is reported and ends the run.
 */
#include "views/html_file.h"

#include <unistd.h>

#include "base/file_handle.h"
#include "base/line_writer.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "chart/chart_file.h"
#include "driver/run_context.h"
#include "views/html_page.h"
#include "views/page_data.h"

namespace callmap {
namespace {

[[noreturn]] void stopWritingFailed(RunContext& ctx) {
  writeFree(ctx.console, {"Error writing file ", ctx.html.htmlFileName});
  stopAfterReport(ctx);
}

}  // namespace

void writeHtmlFile(RunContext& ctx) {
  std::string& fileName = ctx.html.htmlFileName;
  fileName = formOutputFileName(ctx.mainProgramName, ctx.options.programNameLength, kHtmlExtension);

  PageData page =
      buildPageData(ctx.names, ctx.routines, ctx.mainProgramName, ctx.options.maxSublevels);
  page.functionMarker = ctx.options.capitals ? "(F)" : "(f)";
  page.command = commandLineText(ctx.arguments);
  for (const std::string& file : ctx.sources.fileNames) {
    page.files.emplace_back(withoutTrailingBlanks(file));
  }

  bool regularFile = false;
  FileHandle handle(
      openForWriting(ctx.workDir / std::string(withoutTrailingBlanks(fileName)), regularFile));
  if (!handle.isOpen()) {
    writeFree(ctx.console, {"Error opening file ", fileName});
    stopAfterReport(ctx);
  }
  // Without the cut, a shorter page would leave the tail of a longer old one; ftruncate fails on a
  // pipe.
  if (regularFile && ::ftruncate(handle.fd, 0) != 0) stopWritingFailed(ctx);
  LineOutput out;
  out.fd = handle.fd;
  out.bytes = renderHtmlPage(page);
  const bool delivered = deliverOutput(out);
  // closeFile stands first so that it runs even when delivery failed.
  if (!handle.closeFile() || !delivered) stopWritingFailed(ctx);
}

}  // namespace callmap
