// The source file set and the main-program search (phases 2 to 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace callmap {

struct RunContext;

struct SourceFileList {
  std::vector<std::string> fileNames;  // names as listed, in slot order of the patterns
  std::int32_t fileCount = 0;
};

// Phase 2: lists the directory once per selected pattern slot into ctx.sources.
void buildSourceFileList(RunContext& ctx);

// Phase 3: ctx.mainProgramName (chart case, 20 characters) and ctx.searchBaseName.
void makeProgramNameForms(RunContext& ctx);

// Phase 4: the "Searching for " lines and "Found.", or the stop
// "Program source not found in this directory.".
void searchMainProgram(RunContext& ctx);

}  // namespace callmap
