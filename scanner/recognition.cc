#include "scanner/recognition.h"

#include "driver/run_context.h"
#include "scanner/free_form_recognition.h"
#include "scanner/source_form.h"
#include "scanner/statement_scan.h"

namespace callmap {

void examineFixedFormStatement(RunContext& ctx) {
  const std::string_view text = std::string_view(ctx.reading.statement).substr(kTextStart);
  // Nothing inside an interface block declares or calls; the routine holding it goes on after.
  std::int32_t& depth = ctx.recognition.interfaceDepth;
  if (opensInterface(text)) {
    ++depth;
    return;
  }
  if (depth > 0) {
    if (closesInterface(text)) --depth;
    return;
  }
  // The declaration tests see the statement without its declaration prefixes.
  if (recognizeDeclaration(ctx)) return;
  if (const std::string_view name = entryName(text); !name.empty()) {
    declareEntry(ctx, name);
    return;
  }
  recognizeReferences(ctx);
}

void examineStatement(RunContext& ctx) {
  if (ctx.reading.form == SourceForm::kFree) {
    examineFreeFormStatement(ctx);
    return;
  }
  if (ctx.reading.form == SourceForm::kFixed) {
    examineFixedFormStatement(ctx);
    return;
  }
  // One pass over the statement finds what both steps look for.
  const StatementMarks marks =
      markStatement(ctx.reading.statement,
                    ctx.options.includeFunctions ? &ctx.functions.search.nameEndBytes : nullptr);
  // Most statements hold none of the words: neither step has anything to do then.
  if (marks.foundNothing() && !mayBeginRoutineDeclaration(ctx.reading.statement)) {
    return;
  }
  if (recognizeDeclaration(ctx, marks)) return;
  recognizeReferences(ctx, marks);
}

}  // namespace callmap
