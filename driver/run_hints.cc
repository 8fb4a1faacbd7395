/*
 * Turns what a run has gathered into lines of text and returns them, leaving the writing to the
 * driver. One function explains a main program that was not found, from the declared programs and
 * the name tables. The other compares the options with what the run met and gives advice. Both
 * only read the records handed to them.
 */
#include "driver/run_hints.h"

#include <algorithm>

#include "discovery/fortran_extensions.h"
#include "graph/name_filter.h"

namespace callmap {
namespace {

// "1 file", "12 files".
std::string counted(std::size_t count, const std::string& thing) {
  // Only 1 takes the bare word, so 0 gives "0 files". The plural just adds an s; pass words that
  // form it that way.
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

std::vector<std::string> missingProgramNotes(const std::vector<DeclaredProgram>& programs,
                                             const NameList& names, const RoutineIndex& routines,
                                             const SourceFileList& sources) {
  std::vector<std::string> notes;
  if (programs.empty()) {
    notes.emplace_back("No file declares a PROGRAM.");
  } else {
    notes.push_back("The files declare " + counted(programs.size(), "main program") + ":");
    for (std::size_t i = 0; i < programs.size() && i < kProgramsListed; ++i) {
      const DeclaredProgram& p = programs[i];
      // The name is reached from the program's routine through routines.decl to the NameList, so
      // both tables must still be filled here.
      notes.push_back("  " + std::string(nameAt(names, routines.decl[at(p.routine)])) + " in " +
                      p.fileName + ", line " + std::to_string(p.line));
    }
    // With 12 programs the loop stops after ten and this line says "and 2 more"; with exactly ten
    // it is left out.
    if (programs.size() > kProgramsListed) {
      notes.push_back("  and " + std::to_string(programs.size() - kProgramsListed) + " more");
    }
  }
  notes.push_back(counted(sources.fileNames.size(), "file") + " read from " +
                  counted(sources.folderCount, "folder") + ".");
  return notes;
}

std::vector<std::string> completionHints(const RunOptions& options, const SourceFileList& sources,
                                         const RecognitionState& recognition,
                                         const CallGraph& graph) {
  std::vector<std::string> hints;
  if (!options.longOptionGiven) return hints;
  for (const std::string& listing : sources.cutListings) {
    hints.push_back("Hint: listing " + listing +
                    " was cut at 500 files; --unlimited reads them all.");
  }
  std::size_t leftOut = 0;
  std::string extensions;
  // leftOutFiles runs parallel to fortranExtensions(), one count for each extension in the same
  // order. Counts of 2 for f and 1 for f90 give "3 Fortran files" and "*.f|*.f90|".
  for (std::size_t i = 0; i < sources.leftOutFiles.size(); ++i) {
    if (sources.leftOutFiles[i] == 0) continue;
    leftOut += sources.leftOutFiles[i];
    extensions += "*." + fortranExtensions()[i] + "|";
  }
  if (leftOut > 0) {
    hints.push_back("Hint: --ext leaves out " + counted(leftOut, "Fortran file") +
                    " in the folders read: " + extensions);
  }
  const bool elsewhere = !options.extensions.empty() || !options.directories.empty();
  if (recognition.columnsOnlyWarning && elsewhere && !options.fixedForm && !options.sourceTrees) {
    hints.emplace_back(
        "Hint: --fixed-form reads by the standard rules; * comments give most warnings.");
  }
  // Repeats are kept in options.excluded, so an unmatched pattern typed twice gets its hint twice.
  for (const std::string& pattern : options.excluded) {
    const bool matched =
        std::any_of(graph.names.begin(), graph.names.end(),
                    [&](const GraphName& name) { return matchesNamePattern(pattern, name.text); });
    if (!matched)
      hints.push_back("Hint: the --exclude pattern " + pattern +
                      " matches no name in the files read.");
  }
  return hints;
}

}  // namespace callmap
