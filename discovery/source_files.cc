#include "discovery/source_files.h"

#include "base/text_field.h"
#include "discovery/list_directory.h"
#include "driver/run_context.h"

namespace callmap {

void buildSourceFileList(RunContext& ctx) {
  SourceFileList& sources = ctx.sources;
  sources.fileNames.clear();
  const std::string_view patterns = ctx.options.patternList;
  for (std::size_t slot = 0; slot < kPatternSlots && slot * kPatternSlotWidth < patterns.size();
       ++slot) {
    const std::string_view pattern = patterns.substr(slot * kPatternSlotWidth, kPatternSlotWidth);
    if (isBlank(pattern)) continue;
    listDirectory(ctx.workDir, pattern, kListingCapacity, sources.fileNames);
  }
}

}  // namespace callmap
