#include "discovery/source_files.h"

#include <algorithm>
#include <limits>
#include <set>
#include <system_error>

#include "base/line_writer.h"
#include "base/run_options.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "discovery/directory_search.h"
#include "discovery/fortran_extensions.h"
#include "discovery/list_directory.h"

namespace callmap {
namespace {

namespace fs = std::filesystem;

// The state of one phase-2 listing.
struct Listing {
  const RunOptions& options;
  std::vector<std::string> patterns;
  std::vector<std::string> leftOut;  // with --ext: the Fortran extensions it does not name
  std::set<DirectoryIdentity> listed;
  std::set<DirectoryIdentity> walked;  // --src: folders whose tree has been walked
  SourceFileList& sources;
};

// The Fortran extensions none of --ext's names, without regard to case.
std::vector<std::string> leftOutExtensions(const std::vector<std::string>& extensions) {
  std::vector<std::string> leftOut;
  for (const std::string& fortran : fortranExtensions()) {
    bool named = false;
    for (const std::string& extension : extensions) {
      named = named || equalIgnoringCase(extension, fortran);
    }
    if (!named) leftOut.push_back(fortran);
  }
  return leftOut;
}

// A directory as a message names it: its prefix without the final "/" ("/" itself whole).
std::string_view directoryShown(std::string_view prefix) {
  return prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix;
}

// Appends the listings of one directory, unless it has been listed; each name found there
// gets `prefix` in front. `shown` names the directory in a hint.
void listFolder(Listing& l, const fs::path& directory, const std::string& prefix,
                std::string_view shown) {
  DirectoryIdentity identity;
  if (directoryIdentity(directory, identity) && !l.listed.insert(identity).second) return;
  std::vector<std::string>& names = l.sources.fileNames;
  const int maxCount = l.options.unlimited ? std::numeric_limits<int>::max() : kListingCapacity;
  const bool noteCuts = l.options.longOptionGiven && !l.options.unlimited;
  const std::size_t first = names.size();
  for (const std::string& pattern : l.patterns) {
    bool cut = false;
    listDirectory(directory, pattern, maxCount, names, noteCuts ? &cut : nullptr);
    if (cut) l.sources.cutListings.push_back(pattern + " in " + std::string(shown));
  }
  ++l.sources.folderCount;
  if (!l.leftOut.empty()) {
    const std::vector<std::size_t> counts = countFilesByExtension(directory, l.leftOut);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const auto at =
          std::find(fortranExtensions().begin(), fortranExtensions().end(), l.leftOut[i]) -
          fortranExtensions().begin();
      l.sources.leftOutFiles[static_cast<std::size_t>(at)] += counts[i];
    }
  }
  if (prefix.empty()) return;
  for (std::size_t i = first; i < names.size(); ++i) names[i].insert(0, prefix);
}

// A --src tree, depth first: each folder's files, then its folders in name order. A folder
// reached twice (the same one named by two --src, say) is walked once.
void listTree(Listing& l, LineOutput& console, const fs::path& root, const std::string& prefix) {
  struct Folder {
    fs::path path;
    std::string prefix;  // "DIR/sub/"
  };
  std::vector<Folder> pending = {{root, prefix}};
  bool atRoot = true;
  std::vector<std::string> folders;
  while (!pending.empty()) {
    const Folder folder = std::move(pending.back());
    pending.pop_back();
    const std::string shown = controlsShown(directoryShown(folder.prefix));
    if (!atRoot && !canListDirectory(folder.path)) {
      writeFreeKept(console, {"WARNING: Cannot list directory ", shown, "; passed over."});
      continue;
    }
    atRoot = false;
    DirectoryIdentity identity;
    if (directoryIdentity(folder.path, identity) && !l.walked.insert(identity).second) continue;
    listFolder(l, folder.path, folder.prefix, shown);
    folders.clear();
    searchFolders(folder.path, folders);
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return listedNameBefore(a, b); });
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      pending.push_back({folder.path / *it, folder.prefix + *it + "/"});
    }
  }
}

// Whether `inner` is `outer` or lies below it, both resolved to real paths.
bool liesInside(const fs::path& inner, const fs::path& outer) {
  std::error_code innerError;
  std::error_code outerError;
  const fs::path a = fs::canonical(inner, innerError);
  const fs::path b = fs::canonical(outer, outerError);
  if (innerError || outerError) return false;
  return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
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

SourceFileList listSourceFiles(LineOutput& console, const RunOptions& o,
                               const std::filesystem::path& workDir) {
  SourceFileList sources;
  Listing l{o, listingPatterns(o), {}, {}, {}, sources};
  if (!o.extensions.empty()) {
    l.leftOut = leftOutExtensions(o.extensions);
    sources.leftOutFiles.assign(fortranExtensions().size(), 0);
  }

  // With a --src, the current directory comes first when it lies inside one of the trees: a
  // build links the local copies of routines first.
  bool currentFirst = !o.sourceTrees;
  for (const SourceDirectory& dir : o.directories) {
    currentFirst = currentFirst || (dir.wholeTree && liesInside(workDir, workDir / dir.path));
  }
  if (currentFirst) listFolder(l, workDir, "", ".");

  for (const SourceDirectory& dir : o.directories) {
    const fs::path path = workDir / dir.path;
    if (!canListDirectory(path)) stop("Cannot list directory " + dir.path);
    const std::string prefix = dir.path.ends_with('/') ? dir.path : dir.path + "/";
    if (dir.wholeTree) {
      listTree(l, console, path, prefix);
    } else {
      listFolder(l, path, prefix, directoryShown(prefix));
    }
  }
  return sources;
}

}  // namespace callmap
