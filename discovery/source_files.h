// The source file set (phase 2): the files a run reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

struct RunOptions;

// The files a run reads, in this order: those of the current directory, then those of each
// --dir directory in the order given. Within a directory, the names pattern slot 1 lists, in
// ascending order, then those of slot 2, then those of slot 3 (with --ext: one listing per
// extension, in the order given); no sorting across the listings. Each name is kept exactly
// as the directory gives it (never cut, filled or put into capitals), so it opens the file as
// it stands; a file of a --dir directory is named DIR/NAME, DIR as typed. Up to 500 names per
// listing (no limit with --unlimited); the list grows to hold them all.
struct SourceFileList {
  std::vector<std::string> fileNames;
};

constexpr std::size_t kPatternSlots = 3;
constexpr std::size_t kPatternSlotWidth = 6;
constexpr std::size_t kExtensionSlots = 5;
constexpr std::size_t kExtensionSlotWidth = 4;

// The patterns each directory is listed by, in order: the selected slots of patternList, or
// with --ext "*." and each extension.
std::vector<std::string> listingPatterns(const RunOptions& options);

// The file-name part of a listed name: what follows "DIR/", or the whole name.
std::string_view fileNamePart(std::string_view listedName);

// Phase 2: lists `workDir` and each --dir directory; stops with "Cannot list directory " and
// the directory as typed when one of those cannot be listed.
SourceFileList listSourceFiles(const RunOptions& options, const std::filesystem::path& workDir);

}  // namespace callmap
