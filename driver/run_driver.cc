#include "driver/run_driver.h"

#include <ostream>

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "chart/chart_file.h"
#include "chart/dot_file.h"
#include "chart/tree_walk.h"
#include "discovery/main_program_search.h"
#include "discovery/program_name.h"
#include "discovery/source_files.h"
#include "driver/command_line_report.h"
#include "driver/run_context.h"
#include "driver/run_hints.h"
#include "driver/run_options.h"
#include "graph/chart_blocks.h"
#include "graph/graph_builder.h"
#include "scanner/function_names.h"
#include "scanner/name_case.h"
#include "scanner/name_list.h"
#include "scanner/name_resolution.h"
#include "scanner/statement_reader.h"
#include "views/write_views.h"

namespace callmap {
namespace {

// Closes every file the run holds open, without writing more to it.
void closeOpenFiles(RunContext& ctx) {
  closeSourceFile(scanOf(ctx));
  abandonChart(ctx.chart);
}

void runPhases(RunContext& ctx) {
  // 1. Command line.
  switch (readCommandLine(ctx)) {
    case CommandLineRequest::kRun:
      break;
    case CommandLineRequest::kUsage:
      writeUsage(ctx.console);
      return;
    case CommandLineRequest::kHelp:
      writeHelp(ctx.console);
      return;
    case CommandLineRequest::kVersion:
      writeVersion(ctx.console);
      return;
  }
  ctx.console.quiet = ctx.options.quiet;
  writeOptionReport(ctx);

  // 2 to 4. Source files, program-name forms, main-program search.
  ctx.sources = listSourceFiles(ctx.console, ctx.options, ctx.workDir);
  ctx.programNames = programNamesOf(ctx.options);
  searchMainProgram(ctx.console, ctx.options, ctx.sources, ctx.programNames.sourceStem);

  // 5. Function pre-pass.
  if (ctx.options.includeFunctions) listFunctionNames(scanOf(ctx));

  // 6. Scanning-pass set-up.
  writeFree(ctx.console, {});
  writeFree(ctx.console, {ctx.options.includeFunctions ? "Listing all SUBROUTINE & FUNCTION calls."
                                                       : "Listing all SUBROUTINE calls."});
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  ctx.sites.recording = asksForGraph(ctx.options);
  const ProgramNames& names = ctx.programNames;
  openChart(ctx.chart, ctx.options, ctx.workDir, names.fileStem, names.chartHeading);

  // 7. Scanning pass; the pre-pass's FUNCTION names and their search are not read after it.
  scanSources(scanOf(ctx));
  ctx.functions = FunctionNameList{};
  closeIndex(ctx.names, ctx.routines);
  resolveNames(ctx.scopes, ctx.names, ctx.routines, ctx.sites,
               {ctx.options.unlimited, ctx.options.prune});
  ctx.scopes = ScopeTable{};  // read by the name resolution only

  // 8. Case conversion.
  convertNameCase(ctx.console, ctx.names, ctx.routines, ctx.sites, ctx.options.capitals);

  // The call graph, which the chart, the DOT file and the views read; then the blocks the chart
  // shows, when --callers or --exclude derive them from the graph's.
  const RunOptions& o = ctx.options;
  ctx.callGraph = buildCallGraph(ctx.sites, ctx.names, ctx.routines, ctx.sources.fileNames,
                                 names.rootName, o.includeFunctions, o.excluded);
  // The graph holds all the views read of the sites: the log goes before the views are made.
  ctx.sites = SiteLog{};
  const ChartBlocks& shown = shownBlocks(ctx.callGraph, o.callers, o.excluded, ctx.derivedBlocks);
  // The chart and the views read the graph. The NameList and the RoutineIndex are kept only for
  // the notes on a main program that no block heads.
  if (rootBlock(ctx.callGraph, shown, names.rootName) != 0) {
    ctx.names = NameList{};
    ctx.routines = RoutineIndex{};
  }

  // 9. Tree derivation and chart writing, then the DOT file and the views.
  deriveTree(ctx.console, o, ctx.callGraph, shown, names.rootName, ctx.chart, ctx.chartGraph);
  // The files written after the chart, in the order of the completion lines.
  std::vector<std::string> laterFiles;
  if (o.dotGraph) {
    laterFiles.push_back(
        writeDotFile(ctx.workDir, names.fileStem, ctx.chartGraph, ctx.callGraph.names, o.callers));
    ctx.chartGraph = ChartGraph{};  // written: the views do not read it
  }
  writeViews(o, {ctx.callGraph, shown, names.rootName, ctx.arguments}, ctx.workDir, names.fileStem,
             laterFiles);

  // 10. Completion, after the hints.
  for (const std::string& hint : completionHints(o, ctx.sources, ctx.recognition, ctx.callGraph)) {
    writeFreeKept(ctx.console, {hint});
  }
  writeFree(ctx.console, {});
  writeFreeKept(ctx.console, {"CALLMAP complete"});
  writeFreeKept(ctx.console, {"Output in files: ", ctx.chart.file.name});
  for (const std::string& name : laterFiles) {
    writeFreeKept(ctx.console, {std::string(17, ' '), name});
  }
}

}  // namespace

int run(const std::vector<std::string>& arguments, const std::filesystem::path& workDir,
        std::ostream& console) {
  RunContext ctx;
  ctx.arguments = arguments;
  ctx.workDir = workDir;
  ctx.console.isConsole = true;
  ctx.console.stream = &console;
  try {
    runPhases(ctx);
  } catch (const RunStopped& stopped) {
    endStoppedRun(ctx, stopped);
    return kStatusStopped;
  }
  endOfRun(ctx);
  return kStatusComplete;
}

void endStoppedRun(RunContext& ctx, const RunStopped& stopped) {
  if (stopped.hasReport) writeFreeKept(ctx.console, {stopped.report});
  std::vector<std::string> notes = stopped.notes;
  if (stopped.programNotInList && ctx.options.longOptionGiven) {
    removeCreatedOutputFile(ctx.chart.file, ctx.workDir);
    notes = missingProgramNotes(ctx.recognition.programs, ctx.names, ctx.routines, ctx.sources);
  }
  stopMessage(ctx.console, stopped.message);
  for (const std::string& note : notes) {
    ctx.console.bytes.append(note);
    ctx.console.bytes.append(kLineEnd);
  }
  endOfRun(ctx);
}

void endOfRun(RunContext& ctx) {
  if (ctx.console.consoleLineOpen) ctx.console.bytes.append(kLineEnd);
  ctx.console.consoleLineOpen = false;
  deliverOutput(ctx.console);
  if (ctx.console.stream != nullptr) ctx.console.stream->flush();
  closeOpenFiles(ctx);
}

}  // namespace callmap
