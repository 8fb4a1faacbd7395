// What the scanning phases (the function pre-pass and the scanning pass) read and fill, handed
// out by the run driver: the options and the source list they read, the console they write,
// and the scanner's own records. Each member refers to the driver's record, so one Scan may be
// made for every phase it runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/line_writer.h"
#include "base/run_options.h"
#include "base/text_field.h"
#include "scanner/function_names.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/scope_table.h"
#include "scanner/site_log.h"
#include "scanner/statement_reader.h"

namespace callmap {

struct Scan {
  const RunOptions& options;
  LineOutput& console;
  const std::filesystem::path& workDir;       // the directory whose sources are read
  const std::vector<std::string>& fileNames;  // the source files, in list order
  ReadingState& reading;                      // the file, line and statement being read
  FunctionNameList& functions;                // the function pre-pass's names and search
  NameList& names;                            // what the scanning pass stores
  RoutineIndex& routines;
  RecognitionState& recognition;
  SiteLog& sites;      // when a view asks for sites
  ScopeTable& scopes;  // free form: what the name resolution reads
};

// The FUNCTION names' search, for the one pass over a statement: with -F only.
inline const FunctionSearch* functionSearchOf(const Scan& scan) {
  return scan.options.includeFunctions ? &scan.functions.search : nullptr;
}

// A source file's name as the console shows it: as listed, or, in a run with a long option
// (whose files may come from a whole tree), with its control bytes shown as '?'.
inline std::string shownFileName(const Scan& scan, const std::string& fileName) {
  return scan.options.longOptionGiven ? controlsShown(fileName) : fileName;
}

}  // namespace callmap
