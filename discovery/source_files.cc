#include "discovery/source_files.h"

#include "driver/run_context.h"

namespace callmap {

void buildSourceFileList(RunContext&) {}
void makeProgramNameForms(RunContext&) {}
void searchMainProgram(RunContext&) {}

}  // namespace callmap
