// The source file set (phase 2): the files a run reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

struct LineOutput;
struct RunOptions;

// The files a run reads, in this order: those of the current directory, then those of each
// --dir directory and each --src tree in the order given. Within a directory, the names pattern
// slot 1 lists, in ascending order, then those of slot 2, then those of slot 3 (with --ext: one
// listing per extension, in the order given); no sorting across the listings. Each name is
// kept exactly as the directory gives it (never cut, filled or put into capitals), so it opens
// the file as it stands; a file of a --dir directory is named DIR/NAME, DIR as typed, one of a
// folder below a --src DIR DIR/sub/NAME. Up to 500 names per listing (no limit with
// --unlimited); the list grows to hold them all. A directory is listed once, where it first
// comes. With a --src the current directory is listed only when it lies inside a --src tree
// (then first) or a --dir or --src names it.
struct SourceFileList {
  std::vector<std::string> fileNames;
  std::size_t folderCount = 0;  // the directories listed
  // With a long option, without --unlimited: each listing cut at 500 names, as
  // "*.f in ../src" ("*.f in ." for the current directory).
  std::vector<std::string> cutListings;
  // With --ext: per extension of fortranExtensions(), the files of the directories listed that
  // --ext leaves out.
  std::vector<std::size_t> leftOutFiles;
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

// Phase 2: lists `workDir`, each --dir directory and each --src tree; stops with "Cannot list
// directory " and the directory as typed when a --dir or
// --src directory cannot be listed. A folder below a --src directory that cannot be listed is
// passed over with a warning line. A --src tree is walked depth first, each folder's own files
// before its folders, those in name order; folders whose name begins with "." are passed over
// and symbolic links to folders are not followed.
SourceFileList listSourceFiles(LineOutput& console, const RunOptions& options,
                               const std::filesystem::path& workDir);

}  // namespace callmap
