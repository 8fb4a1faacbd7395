#include "discovery/main_program_search.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/line_writer.h"
#include "base/run_options.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "discovery/source_files.h"

namespace callmap {
namespace {

// A candidate names a file of the directory being charted only; a name holding a path
// separator would reach outside it, so it never equals a listed name.
bool holdsPathSeparator(std::string_view name) {
  return name.find_first_of("/\\") != name.npos;
}

// Whether the file-name part of the listed name, filled with blanks to the candidate's width
// (20, or more for a longer candidate), equals the candidate without regard to ASCII case.
bool candidateEquals(std::string_view candidate, std::string_view listedName) {
  const std::string_view name = fileNamePart(listedName);
  return name.size() <= candidate.size() && fieldsEqualIgnoringCase(candidate, name);
}

bool isListed(const SourceFileList& sources, std::string_view candidate) {
  if (holdsPathSeparator(candidate)) return false;
  for (const std::string& listedName : sources.fileNames) {
    if (candidateEquals(candidate, listedName)) return true;
  }
  return false;
}

// What each candidate adds to the program name, in order: the selected 4-character slots of
// extensionList (trailing blanks included), or with --ext "." and each extension.
std::vector<std::string> candidateExtensions(const RunOptions& o) {
  std::vector<std::string> extensions;
  if (!o.extensions.empty()) {
    for (const std::string& extension : o.extensions) extensions.push_back("." + extension);
    return extensions;
  }
  const std::string_view slots = o.extensionList;
  for (std::size_t slot = 0; slot < kExtensionSlots && slot * kExtensionSlotWidth < slots.size();
       ++slot) {
    const std::string_view extension =
        slots.substr(slot * kExtensionSlotWidth, kExtensionSlotWidth);
    if (!isBlank(extension)) extensions.emplace_back(extension);
  }
  return extensions;
}

// A search line for each candidate, until one is listed.
bool searchEachCandidate(LineOutput& console, const RunOptions& o, const SourceFileList& sources,
                         const std::string& sourceStem) {
  for (const std::string& extension : candidateExtensions(o)) {
    const std::string candidate = blankFilled(sourceStem + extension, kNameWidth);
    writeFree(console, {"Searching for ", candidate});
    if (isListed(sources, candidate)) return true;
  }
  return false;
}

// With --src the files are too many for a line per extension: one line says how many are
// searched, and a file of the program's name with any extension read counts.
bool searchAllCandidates(LineOutput& console, const RunOptions& o, const SourceFileList& sources,
                         const std::string& sourceStem) {
  const std::size_t files = sources.fileNames.size();
  writeFree(console, {"Searching for ", sourceStem, " in ", std::to_string(files),
                      files == 1 ? " file" : " files"});
  for (const std::string& extension : candidateExtensions(o)) {
    if (isListed(sources, blankFilled(sourceStem + extension, kNameWidth))) {
      return true;
    }
  }
  return false;
}

}  // namespace

void searchMainProgram(LineOutput& console, const RunOptions& o, const SourceFileList& sources,
                       const std::string& sourceStem) {
  if (o.sourceTrees ? searchAllCandidates(console, o, sources, sourceStem)
                    : searchEachCandidate(console, o, sources, sourceStem)) {
    writeFree(console, {"Found."});
    writeFree(console, {});
    return;
  }
  // Modern code seldom names a file after its program: with --ext the tree phase looks for
  // the program among the declarations of every file. Not for a name holding a path
  // separator, whose chart would be written outside the current directory.
  // So with --callers, whose root may be any routine, or a name only called.
  if ((!o.extensions.empty() || o.callers) && !holdsPathSeparator(sourceStem)) {
    writeFree(console, {"Not found; the program is looked for in every file."});
    writeFree(console, {});
    return;
  }
  stop("Program source not found in this directory.");
}

}  // namespace callmap
