/*
 * Replaces a file's content with one text; a failure to open, cut, write or close is reported on
 * the console and ends the run.
 */
#include "views/view_file.h"

#include <unistd.h>

#include "base/file_handle.h"
#include "base/line_writer.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "driver/run_context.h"

namespace callmap {

void writeViewFile(RunContext& ctx, const std::string& fileName, std::string_view text) {
  bool regularFile = false;
  FileHandle handle(
      openForWriting(ctx.workDir / std::string(withoutTrailingBlanks(fileName)), regularFile));
  if (!handle.isOpen()) {
    writeFree(ctx.console, {"Error opening file ", fileName});
    stopAfterReport(ctx);
  }
  LineOutput out;
  out.fd = handle.fd;
  out.bytes.assign(text);
  // ftruncate fails on pipes and terminals, so they skip it; a failed cut prevents the delivery.
  const bool cut = !regularFile || ::ftruncate(handle.fd, 0) == 0;
  const bool delivered = cut && deliverOutput(out);
  // closeFile stands first so that it runs even after a failed delivery.
  if (!handle.closeFile() || !delivered) {
    writeFree(ctx.console, {"Error writing file ", fileName});
    stopAfterReport(ctx);
  }
}

}  // namespace callmap
