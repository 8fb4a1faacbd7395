#include "scanner/recognition.h"

#include "driver/run_context.h"

namespace callmap {

void examineStatement(RunContext& ctx) {
  if (recognizeDeclaration(ctx)) return;
  recognizeReferences(ctx);
}

}  // namespace callmap
