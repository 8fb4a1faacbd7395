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
#include "driver/run_options.h"
#include "scanner/function_names.h"
#include "scanner/name_case.h"
#include "scanner/name_list.h"
#include "scanner/name_resolution.h"
#include "scanner/statement_reader.h"

namespace callmap {
namespace {

// Closes every file the run holds open, without writing more to it.
void closeOpenFiles(RunContext& ctx) {
  closeSourceFile(ctx);
  abandonChart(ctx);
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
  writeOptionReport(ctx);

  // 2 to 4. Source files, program-name forms, main-program search.
  buildSourceFileList(ctx);
  makeProgramNameForms(ctx);
  searchMainProgram(ctx);

  // 5. Function pre-pass.
  if (ctx.options.includeFunctions) listFunctionNames(ctx);

  // 6. Scanning-pass set-up.
  writeFree(ctx.console, {});
  writeFree(ctx.console, {ctx.options.includeFunctions ? "Listing all SUBROUTINE & FUNCTION calls."
                                                       : "Listing all SUBROUTINE calls."});
  resetNameList(ctx);
  openChart(ctx);

  // 7. Scanning pass.
  scanSources(ctx);
  closeIndex(ctx);
  resolveNames(ctx);

  // 8. Case conversion.
  convertNameCase(ctx);

  // 9. Tree derivation and chart writing.
  deriveTree(ctx);
  if (ctx.options.dotGraph) writeDotFile(ctx);

  // 10. Completion.
  writeFree(ctx.console, {});
  writeFree(ctx.console, {"CALLMAP complete"});
  writeFree(ctx.console, {"Output in files: ", ctx.chart.chartFileName});
  if (ctx.options.dotGraph) writeFree(ctx.console, {std::string(17, ' '), ctx.dot.dotFileName});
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
  } catch (const RunStopped&) {
    return kStatusStopped;
  }
  endOfRun(ctx);
  return kStatusComplete;
}

void stop(RunContext& ctx, std::string_view text) {
  stopMessage(ctx.console, text);
  endOfRun(ctx);
  throw RunStopped{};
}

void stopAfterReport(RunContext& ctx) {
  stop(ctx, " ");
}

void stopPlain(RunContext& ctx) {
  stop(ctx, "Stop - Program terminated.");
}

void endOfRun(RunContext& ctx) {
  if (ctx.console.consoleLineOpen) ctx.console.bytes.append(kLineEnd);
  ctx.console.consoleLineOpen = false;
  deliverOutput(ctx.console);
  if (ctx.console.stream != nullptr) ctx.console.stream->flush();
  closeOpenFiles(ctx);
}

}  // namespace callmap
