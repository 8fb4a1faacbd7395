#include "scanner/source_form.h"

#include "driver/run_context.h"

namespace callmap {

SourceForm sourceFormOf(const RunContext& ctx, std::string_view) {
  return ctx.options.fixedForm ? SourceForm::kFixed : SourceForm::kHistorical;
}

}  // namespace callmap
