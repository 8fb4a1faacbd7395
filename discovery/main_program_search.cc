#include "discovery/main_program_search.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "discovery/source_files.h"
#include "driver/run_context.h"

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
bool searchEachCandidate(RunContext& ctx) {
  for (const std::string& extension : candidateExtensions(ctx.options)) {
    const std::string candidate = blankFilled(ctx.searchBaseName + extension, kNameWidth);
    writeFree(ctx.console, {"Searching for ", candidate});
    if (isListed(ctx.sources, candidate)) return true;
  }
  return false;
}

// With --src the files are too many for a line per extension: one line says how many are
// searched, and a file of the program's name with any extension read counts.
bool searchAllCandidates(RunContext& ctx) {
  const std::size_t files = ctx.sources.fileNames.size();
  writeFree(ctx.console, {"Searching for ", ctx.searchBaseName, " in ", std::to_string(files),
                          files == 1 ? " file" : " files"});
  for (const std::string& extension : candidateExtensions(ctx.options)) {
    if (isListed(ctx.sources, blankFilled(ctx.searchBaseName + extension, kNameWidth))) {
      return true;
    }
  }
  return false;
}

}  // namespace

void searchMainProgram(RunContext& ctx) {
  if (ctx.options.sourceTrees ? searchAllCandidates(ctx) : searchEachCandidate(ctx)) {
    writeFree(ctx.console, {"Found."});
    writeFree(ctx.console, {});
    return;
  }
  // Modern code seldom names a file after its program: with --ext the tree phase looks for
  // the program among the declarations of every file. Not for a name holding a path
  // separator, whose chart would be written outside the current directory.
  // So with --callers, whose root may be any routine, or a name only called.
  const RunOptions& o = ctx.options;
  if ((!o.extensions.empty() || o.callers) && !holdsPathSeparator(ctx.searchBaseName)) {
    writeFree(ctx.console, {"Not found; the program is looked for in every file."});
    writeFree(ctx.console, {});
    return;
  }
  stop(ctx, "Program source not found in this directory.");
}

}  // namespace callmap
