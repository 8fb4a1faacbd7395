#include "discovery/source_files.h"

#include <limits>

#include "base/run_options.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "discovery/directory_search.h"
#include "discovery/list_directory.h"

namespace callmap {
namespace {

// Appends the listings of one directory; each name found there gets `prefix` in front.
void listInto(std::vector<std::string>& names, const std::filesystem::path& directory,
              const std::string& prefix, const std::vector<std::string>& patterns, bool unlimited) {
  const int maxCount = unlimited ? std::numeric_limits<int>::max() : kListingCapacity;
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

SourceFileList listSourceFiles(const RunOptions& options, const std::filesystem::path& workDir) {
  SourceFileList sources;
  const std::vector<std::string> patterns = listingPatterns(options);
  listInto(sources.fileNames, workDir, "", patterns, options.unlimited);

  // A directory named twice (or the current one) is listed once, where it first comes.
  std::vector<std::filesystem::path> listed = {workDir};
  for (const std::string& dir : options.directories) {
    const std::filesystem::path path = workDir / dir;
    if (!canListDirectory(path)) stop("Cannot list directory " + dir);
    bool seen = false;
    for (const std::filesystem::path& earlier : listed) seen = seen || sameDirectory(earlier, path);
    if (seen) continue;
    listed.push_back(path);
    listInto(sources.fileNames, path, dir.ends_with('/') ? dir : dir + "/", patterns,
             options.unlimited);
  }
  return sources;
}

}  // namespace callmap
