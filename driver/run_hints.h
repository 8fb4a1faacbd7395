// What the console says beyond the historical lines when a long option is given: the lines
// that follow a missed main program, and the hints written before the completion lines, each
// saying what would have helped.
#pragma once

#include <string>
#include <vector>

#include "discovery/source_files.h"
#include "driver/run_options.h"
#include "graph/call_graph.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"

namespace callmap {

// The main programs listed after "Program not in list": the first ten.
constexpr std::size_t kProgramsListed = 10;

// The lines after "Program not in list": the main programs the sources declare (name, file and
// line; the first ten and how many more), or that none declares one; then how many files were
// read from how many folders.
std::vector<std::string> missingProgramNotes(const std::vector<DeclaredProgram>& programs,
                                             const NameList& names, const RoutineIndex& routines,
                                             const SourceFileList& sources);

// The hints of a run that completes: listings cut at 500 files, Fortran files that --ext leaves
// out, warnings from files read by the historical rules where --fixed-form would have read
// them by the standard ones, and --exclude patterns that match no name of the graph (a typing
// slip there would otherwise leave the charts unchanged without a word).
std::vector<std::string> completionHints(const RunOptions& options, const SourceFileList& sources,
                                         const RecognitionState& recognition,
                                         const CallGraph& graph);

}  // namespace callmap
