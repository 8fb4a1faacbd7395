#include "scanner/recognition.h"

#include "driver/run_context.h"
#include "scanner/free_form_recognition.h"
#include "scanner/source_form.h"

namespace callmap {

void examineStatement(RunContext& ctx) {
  if (ctx.reading.form == SourceForm::kFree) {
    examineFreeFormStatement(ctx);
    return;
  }
  if (recognizeDeclaration(ctx)) return;
  recognizeReferences(ctx);
}

}  // namespace callmap
