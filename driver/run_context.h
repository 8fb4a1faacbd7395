// The run-wide context: all state of one run, owned by the run driver from start to end. The
// driver hands each phase the records it reads and fills; no phase sees the whole context.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/line_writer.h"
#include "chart/chart_file.h"
#include "chart/chart_graph.h"
#include "discovery/program_name.h"
#include "discovery/source_files.h"
#include "driver/run_options.h"
#include "graph/call_graph.h"
#include "scanner/function_names.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/scan.h"
#include "scanner/scope_table.h"
#include "scanner/site_log.h"
#include "scanner/statement_reader.h"

namespace callmap {

// How the NameList keeps names, by the command line.
inline NameRules nameRulesOf(const RunOptions& options) {
  return {options.unlimited, options.longOptionGiven};
}

struct RunContext {
  std::vector<std::string> arguments;  // the words after the command name
  std::filesystem::path workDir;       // the directory whose sources are read
  LineOutput console;                  // standard output

  RunOptions options;            // phase 1
  SourceFileList sources;        // phase 2
  ProgramNames programNames;     // phase 3: the root, the file stem, the chart's heading
  FunctionNameList functions;    // phase 5
  ReadingState reading;          // phases 5 and 7: file, line and statement being read
  NameList names;                // phase 7
  RoutineIndex routines;         // phase 7
  RecognitionState recognition;  // phase 7
  ScopeTable scopes;             // phase 7, free form: read by the name resolution
  SiteLog sites;                 // phase 7, when a view asks for sites
  CallGraph callGraph;           // after phase 8: its sites only when a view asks for them
  ChartBlocks derivedBlocks;     // after phase 8, with --callers or --exclude: what the chart shows
  ChartFile chart;               // phases 6 and 9
  ChartGraph chartGraph;         // phase 9, with --dot: gathered by the walk
};

// The records the scanning phases read and fill.
inline Scan scanOf(RunContext& ctx) {
  return {ctx.options,     ctx.console,   ctx.workDir, ctx.sources.fileNames,
          ctx.reading,     ctx.functions, ctx.names,   ctx.routines,
          ctx.recognition, ctx.sites,     ctx.scopes};
}

}  // namespace callmap
