// The source file set (phase 2): the files a run reads.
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

}  // namespace callmap
