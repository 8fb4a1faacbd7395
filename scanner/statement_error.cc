#include "scanner/statement_error.h"

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "driver/run_context.h"

namespace callmap {

void reportStatementError(RunContext& ctx, std::string_view message, std::string_view text) {
  const ReadingState& r = ctx.reading;
  writeFreeKept(ctx.console, {message});
  writeFreeKept(ctx.console, {"FILE: ", r.currentFileName});
  writeFreeKept(ctx.console, {"LINE# ", r.currentLineNumber, ": ", text});
  stopAfterReport(ctx);
}

}  // namespace callmap
