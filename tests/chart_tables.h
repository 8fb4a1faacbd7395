// Test helpers for the chart phases: name tables built from a compact description, and a run
// context set up as the driver leaves it before the scanning pass.
//
//   fillTables(run.ctx, {{"MAIN", {"INIT", "WORK"}, kProgramEntry},
//                        {"WORK", {"STEP", fn("SQRTX")}}});
//
// Each routine becomes a declaration entry followed by its references, in the order given.
#pragma once

#include <algorithm>
#include <exception>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/run_stop.h"
#include "base/text_field.h"
#include "chart/chart_file.h"
#include "chart/tree_walk.h"
#include "discovery/program_name.h"
#include "driver/command_line_report.h"
#include "driver/run_context.h"
#include "driver/run_driver.h"
#include "driver/run_options.h"
#include "graph/chart_blocks.h"
#include "graph/graph_builder.h"
#include "scanner/name_case.h"
#include "scanner/name_list.h"
#include "tests/test_support.h"

namespace callmap::testing {

// A reference entry: a CALL unless made by fn().
struct Ref {
  Ref(const char* n) : name(n) {}
  Ref(std::string n, EntryKind k) : name(std::move(n)), kind(k) {}
  std::string name;
  EntryKind kind = kCallEntry;
};

inline Ref fn(std::string name) {
  return {std::move(name), kFunctionReferenceEntry};
}

struct Routine {
  std::string name;
  std::vector<Ref> refs;
  EntryKind kind = kSubroutineEntry;
};

// Fills NameList and RoutineIndex as the scanning pass leaves them, end marker included.
inline void fillTables(RunContext& ctx, const std::vector<Routine>& routines) {
  NameList& names = ctx.names;
  RoutineIndex& index = ctx.routines;
  names.text.clear();
  names.starts.assign(2, 0);
  names.kinds.assign(1, 0);
  index.decl.assign(1, 0);
  auto add = [&](const std::string& name, EntryKind kind) {
    names.text += name.substr(0, kNameWidth);
    names.starts.push_back(static_cast<std::uint32_t>(names.text.size()));
    names.kinds.push_back(kind);
    ++names.nameCount;
  };
  names.nameCount = 0;
  for (const Routine& r : routines) {
    add(r.name, r.kind);
    index.decl.push_back(names.nameCount);
    for (const Ref& ref : r.refs) add(ref.name, ref.kind);
  }
  index.routineCount = static_cast<std::int32_t>(routines.size());
  index.decl.push_back(names.nameCount + 1);
}

// The chart phases on the records the driver hands them.
inline void openChartOf(RunContext& ctx) {
  openChart(ctx.chart, ctx.options, ctx.workDir, ctx.programNames.fileStem,
            ctx.programNames.chartHeading);
}

inline void convertNameCaseOf(RunContext& ctx) {
  convertNameCase(ctx.console, ctx.names, ctx.routines, ctx.sites, ctx.options.capitals);
}

// The call graph of the tables, as the driver builds it after the case conversion, and the
// blocks the chart shows by the options.
inline const ChartBlocks& buildGraphOf(RunContext& ctx) {
  ctx.callGraph =
      buildCallGraph(ctx.sites, ctx.names, ctx.routines, ctx.sources.fileNames,
                     ctx.programNames.rootName, ctx.options.includeFunctions, ctx.options.excluded);
  return shownBlocks(ctx.callGraph, ctx.options.callers, ctx.options.excluded, ctx.derivedBlocks);
}

inline void deriveTreeOf(RunContext& ctx) {
  const ChartBlocks& shown = buildGraphOf(ctx);
  deriveTree(ctx.console, ctx.options, ctx.callGraph, shown, ctx.programNames.rootName, ctx.chart,
             ctx.chartGraph);
}

// A run context in a fresh directory after the command line, with the program-name forms as
// the source-file phases make them.
struct ChartRun {
  explicit ChartRun(std::vector<std::string> arguments) {
    ctx.arguments = std::move(arguments);
    ctx.workDir = dir.path;
    ctx.console.isConsole = true;
    ctx.console.stream = &consoleStream;
    if (readCommandLine(ctx) == CommandLineRequest::kRun) writeOptionReport(ctx);
    ctx.programNames = programNamesOf(ctx.options);
  }

  // Runs a phase; returns false when it ended in a fatal stop.
  template <typename Phase>
  bool phase(Phase&& p) {
    try {
      p(ctx);
      return true;
    } catch (const RunStopped& stopped) {
      endStoppedRun(ctx, stopped);
      return false;
    }
  }

  // Chart set-up, case conversion and tree walk, as the driver runs them.
  bool chartPhases() {
    return phase(openChartOf) && phase(convertNameCaseOf) && phase(deriveTreeOf);
  }

  std::string console() const { return consoleStream.str() + ctx.console.bytes; }
  std::string chartName() const { return std::string(withoutTrailingBlanks(ctx.chart.file.name)); }
  std::string chart() const { return dir.read(chartName()); }

  TempDir dir;
  std::ostringstream consoleStream;
  RunContext ctx;
};

// The console lines writeOptionReport writes for the default extensions.
inline std::vector<std::string> optionLines(int maxSublevels = 50) {
  std::string number = std::to_string(maxSublevels);
  return {"", "Extensions used: " + blankFilled("*.029|", 30),
          "Maximum sublevels: " + std::string(3 - number.size(), ' ') + number};
}

// The chart bytes: the four header lines, then each given line behind its leading blank.
inline std::string chartBytes(const std::string& heading, const std::vector<std::string>& lines,
                              int maxSublevels = 50, const std::string& vertical = "| ") {
  std::string number = std::to_string(maxSublevels);
  std::vector<std::string> all = {
      "Maximum sublevels: " + std::string(3 - number.size(), ' ') + number, " ",
      " " + blankFilled(heading, 20), " " + vertical};
  for (const std::string& line : lines) all.push_back(" " + line);
  return fileLines(all);
}

}  // namespace callmap::testing
