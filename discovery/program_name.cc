#include "discovery/program_name.h"

#include <algorithm>

#include "base/text_field.h"
#include "driver/run_context.h"

namespace callmap {

void makeProgramNameForms(RunContext& ctx) {
  const RunOptions& o = ctx.options;
  const std::size_t length =
      std::min(static_cast<std::size_t>(o.programNameLength), o.programName.size());
  std::string chartCase;
  ctx.searchBaseName.clear();
  for (std::size_t i = 0; i < length; ++i) {
    const char c = o.programName[i];
    chartCase += o.capitals ? toCapital(c) : toSmall(c);
    ctx.searchBaseName += toCapital(chartCase.back());
  }
  ctx.mainProgramName = blankFilled(chartCase, kNameWidth);
}

}  // namespace callmap
