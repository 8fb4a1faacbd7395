// The main-program search (phase 4): is the main program's source among the listed files?
#pragma once

namespace callmap {

struct RunContext;

// Phase 4: one "Searching for " line per selected extension slot, with the candidate file name
// (searchBaseName and the slot, filled to 20), until a listed name equals the candidate
// without regard to letter case; then "Found." and an empty line. When none does, the stop
// "Program source not found in this directory.".
void searchMainProgram(RunContext& ctx);

}  // namespace callmap
