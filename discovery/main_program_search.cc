#include "discovery/main_program_search.h"

#include <string>
#include <string_view>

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

// Whether the listed name, filled with blanks to 20, equals the 20-character candidate without
// regard to ASCII letter case.
bool candidateEquals(std::string_view candidate, std::string_view listedName) {
  return listedName.size() <= kNameWidth && fieldsEqualIgnoringCase(candidate, listedName);
}

bool isListed(const SourceFileList& sources, std::string_view candidate) {
  if (holdsPathSeparator(candidate)) return false;
  for (const std::string& listedName : sources.fileNames) {
    if (candidateEquals(candidate, listedName)) return true;
  }
  return false;
}

}  // namespace

void searchMainProgram(RunContext& ctx) {
  const std::string_view extensions = ctx.options.extensionList;
  for (std::size_t slot = 0;
       slot < kExtensionSlots && slot * kExtensionSlotWidth < extensions.size(); ++slot) {
    const std::string_view extension =
        extensions.substr(slot * kExtensionSlotWidth, kExtensionSlotWidth);
    if (isBlank(extension)) continue;
    std::string candidate = ctx.searchBaseName;
    candidate += extension;
    candidate = blankFilled(candidate, kNameWidth);
    writeFree(ctx.console, {"Searching for ", candidate});
    if (isListed(ctx.sources, candidate)) {
      writeFree(ctx.console, {"Found."});
      writeFree(ctx.console, {});
      return;
    }
  }
  stop(ctx, "Program source not found in this directory.");
}

}  // namespace callmap
