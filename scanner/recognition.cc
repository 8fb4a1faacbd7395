#include "scanner/recognition.h"

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "driver/run_context.h"

namespace callmap {

void examineStatement(RunContext& ctx) {
  if (recognizeDeclaration(ctx)) return;
  recognizeReferences(ctx);
}

void reportStatementError(RunContext& ctx, std::string_view message) {
  const ReadingState& r = ctx.reading;
  writeFree(ctx.console, {message});
  writeFree(ctx.console, {"FILE: ", r.currentFileName});
  writeFree(ctx.console, {"LINE# ", r.currentLineNumber, ": ", r.statement});
  stopAfterReport(ctx);
}

}  // namespace callmap
