// What the console says beyond the historical lines when a long option is given: the lines
// that follow a missed main program, and the hints written before the completion lines, each
// saying what would have helped.
#pragma once

#include <string>
#include <vector>

#include "discovery/source_files.h"
#include "driver/run_options.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"

namespace callmap {

// The main programs listed after "Program not in list": the first ten.
constexpr std::size_t kProgramsListed = 10;

// The lines after "Program not in list": the main programs the sources declare (name, file and
// line; the first ten and how many more), or that none declares one; then how many files were
// read from how many folders.
std::vector<std::string> missingProgramNotes(const std::vector<DeclaredProgram>& programs,
                                             const NameList& names, const SourceFileList& sources);

// The hints of a run that completes: listings cut at 500 files, Fortran files that --ext leaves
// out, and warnings from files read by the historical rules where --fixed-form would have
// read them by the standard ones.
std::vector<std::string> completionHints(const RunOptions& options, const SourceFileList& sources,
                                         const RecognitionState& recognition);

}  // namespace callmap
