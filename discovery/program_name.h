// The program-name forms (phase 3).
#pragma once

namespace callmap {

struct RunContext;

// Phase 3: ctx.mainProgramName, the program name in the chart case (capitals, or small letters
// with -L) filled to 20 characters (kept whole when longer, as --unlimited allows), and
// ctx.searchBaseName, the program name in capitals.
void makeProgramNameForms(RunContext& ctx);

}  // namespace callmap
