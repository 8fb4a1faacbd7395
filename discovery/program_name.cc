#include "discovery/program_name.h"

#include <algorithm>

#include "base/text_field.h"
#include "driver/run_context.h"

namespace callmap {

void makeProgramNameForms(RunContext& ctx) {
  const RunOptions& o = ctx.options;
  const std::size_t length =
      std::min(static_cast<std::size_t>(o.programNameLength), o.programName.size());
  ctx.mainProgramName.assign(kNameWidth, ' ');
  ctx.searchBaseName.clear();
  for (std::size_t i = 0; i < length && i < kNameWidth; ++i) {
    const char c = o.programName[i];
    ctx.mainProgramName[i] = o.capitals ? toCapital(c) : toSmall(c);
    ctx.searchBaseName += toCapital(ctx.mainProgramName[i]);
  }
}

}  // namespace callmap
