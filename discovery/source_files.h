// The source file set and the main-program search (phases 2 to 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace callmap {

struct RunContext;

// The files a run reads, in this order: the names pattern slot 1 lists, in ascending order,
// then those of slot 2, then those of slot 3; no sorting across the groups. Each name is kept
// exactly as the directory gives it (never cut, filled or put into capitals), so it opens the
// file as it stands. Up to three listings of 500 names; the list grows to hold them all.
struct SourceFileList {
  std::vector<std::string> fileNames;
};

constexpr std::size_t kPatternSlots = 3;
constexpr std::size_t kPatternSlotWidth = 6;
constexpr std::size_t kExtensionSlots = 5;
constexpr std::size_t kExtensionSlotWidth = 4;

// Phase 2: lists the directory once per selected pattern slot into ctx.sources.
void buildSourceFileList(RunContext& ctx);

// Phase 3: ctx.mainProgramName, the program name in the chart case (capitals, or small letters
// with -L) filled to 20 characters, and ctx.searchBaseName, the program name in capitals.
void makeProgramNameForms(RunContext& ctx);

// Phase 4: one "Searching for " line per selected extension slot, with the candidate file name
// (searchBaseName and the slot, filled to 20), until a listed name equals the candidate
// without regard to letter case; then "Found." and an empty line. When none does, the stop
// "Program source not found in this directory.".
void searchMainProgram(RunContext& ctx);

}  // namespace callmap
