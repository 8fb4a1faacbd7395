// The main-program search (phase 4): is the main program's source among the listed files?
#pragma once

#include <string>

namespace callmap {

struct LineOutput;
struct RunOptions;
struct SourceFileList;

// Phase 4: one "Searching for " line per selected extension slot (with --ext, per extension),
// with the candidate file name (`sourceStem` and the slot, or "." and the extension, filled
// to 20), until the file-name part of a listed name equals the candidate without regard to
// letter case; then "Found." and an empty line. When none does, the stop "Program source not
// found in this directory."; with --ext, unless the program name holds a path separator, the
// line "Not found; the program is looked for in every file." and an empty line instead, and
// the run goes on.
void searchMainProgram(LineOutput& console, const RunOptions& options,
                       const SourceFileList& sources, const std::string& sourceStem);

}  // namespace callmap
