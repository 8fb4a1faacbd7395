#include "discovery/source_files.h"

#include <limits>

#include "base/run_stop.h"
#include "base/text_field.h"
#include "discovery/directory_search.h"
#include "discovery/list_directory.h"
#include "driver/run_context.h"

namespace callmap {
namespace {

// Appends the listings of one directory; each name found there gets `prefix` in front.
void listInto(RunContext& ctx, const std::filesystem::path& directory, const std::string& prefix,
              const std::vector<std::string>& patterns) {
  std::vector<std::string>& names = ctx.sources.fileNames;
  const int maxCount = ctx.options.unlimited ? std::numeric_limits<int>::max() : kListingCapacity;
  const std::size_t first = names.size();
  for (const std::string& pattern : patterns) listDirectory(directory, pattern, maxCount, names);
  if (prefix.empty()) return;
  for (std::size_t i = first; i < names.size(); ++i) names[i].insert(0, prefix);
}

}  // namespace

std::vector<std::string> listingPatterns(const RunOptions& options) {
  std::vector<std::string> patterns;
  if (!options.extensions.empty()) {
    for (const std::string& extension : options.extensions) patterns.push_back("*." + extension);
    return patterns;
  }
  const std::string_view slots = options.patternList;
  for (std::size_t slot = 0; slot < kPatternSlots && slot * kPatternSlotWidth < slots.size();
       ++slot) {
    const std::string_view pattern = slots.substr(slot * kPatternSlotWidth, kPatternSlotWidth);
    if (!isBlank(pattern)) patterns.emplace_back(pattern);
  }
  return patterns;
}

std::string_view fileNamePart(std::string_view listedName) {
  const std::size_t slash = listedName.rfind('/');
  return slash == std::string_view::npos ? listedName : listedName.substr(slash + 1);
}

void buildSourceFileList(RunContext& ctx) {
  ctx.sources.fileNames.clear();
  const std::vector<std::string> patterns = listingPatterns(ctx.options);
  listInto(ctx, ctx.workDir, "", patterns);

  // A directory named twice (or the current one) is listed once, where it first comes.
  std::vector<std::filesystem::path> listed = {ctx.workDir};
  for (const std::string& dir : ctx.options.directories) {
    const std::filesystem::path path = ctx.workDir / dir;
    if (!canListDirectory(path)) stop(ctx, "Cannot list directory " + dir);
    bool seen = false;
    for (const std::filesystem::path& earlier : listed) seen = seen || sameDirectory(earlier, path);
    if (seen) continue;
    listed.push_back(path);
    listInto(ctx, path, dir.ends_with('/') ? dir : dir + "/", patterns);
  }
}

}  // namespace callmap
