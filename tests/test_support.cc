/*
 * Gives tests a throwaway directory, in-process runs of the tool on it, and the text to compare
 * with. A test writes Fortran sources into a TempDir, then either runs the whole tool with runIn
 * or builds a PhaseRun, which applies the command line and lets single phases be called on its
 * context, as scanFiles does. The expected console output is built as a list of lines, which
 * consoleLines turns into bytes.
 */
#include "tests/test_support.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "base/run_stop.h"
#include "base/text_field.h"
#include "driver/command_line_report.h"
#include "driver/run_context.h"
#include "driver/run_driver.h"

namespace callmap::testing {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  // The process id keeps test programs running side by side apart; the atomic counter does the
  // same for directories and threads within one process.
  path = std::filesystem::temp_directory_path() /
         ("callmap_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // Process ids come round again, so an earlier process may have left a directory of this name;
  // the new one must start empty.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  // The error code keeps both calls from throwing a filesystem_error out of a destructor. Owner
  // rights are restored first, since a directory without them would not let its entries be
  // removed.
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

void TempDir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream file(path / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream file(path / name, std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream bytes;
  // An empty file inserts nothing and sets failbit on the string stream, but str() still returns
  // the empty text, so it stays distinct from a missing file.
  bytes << file.rdbuf();
  return bytes.str();
}

bool TempDir::exists(const std::string& name) const {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path / name, ec));
}

bool TempDir::linkUnreadable(const std::string& name) const {
  std::error_code ec;
  std::filesystem::create_symlink("/proc/self/mem", path / name, ec);
  return !ec && std::filesystem::is_regular_file(path / name, ec);
}

RunResult runIn(const std::filesystem::path& dir, const std::vector<std::string>& arguments) {
  std::ostringstream console;
  RunResult result;
  result.status = run(arguments, dir, console);
  result.console = console.str();
  return result;
}

// ctx is bound to *owned, so owned must stay declared before it in the struct. The context also
// keeps a pointer to the member consoleStream, which is valid only while this PhaseRun lives.
PhaseRun::PhaseRun(const std::filesystem::path& dir, const std::vector<std::string>& arguments)
    : owned(std::make_unique<RunContext>()), ctx(*owned) {
  ctx.arguments = arguments;
  ctx.workDir = dir;
  ctx.console.isConsole = true;
  ctx.console.stream = &consoleStream;
  // With no arguments the command line is not read and no report is written.
  if (!arguments.empty() && readCommandLine(ctx) == CommandLineRequest::kRun) {
    writeOptionReport(ctx);
  }
}

// Defined here because the header only forward-declares RunContext, and unique_ptr needs the
// complete type to delete it.
PhaseRun::~PhaseRun() = default;

std::string PhaseRun::console() const {
  return consoleStream.str() + ctx.console.bytes;
}

bool PhaseRun::stops(const std::function<void()>& phase) {
  try {
    phase();
  } catch (const RunStopped& stopped) {
    endStoppedRun(ctx, stopped);
    return true;
  }
  return false;
}

ScanResult scanFiles(const SourceFiles& files, const std::vector<std::string>& arguments) {
  TempDir dir;
  for (const auto& [name, lines] : files) dir.write(name, sourceText(lines));
  PhaseRun run(dir.path, arguments);
  // Taken after the constructor wrote the report and before a phase runs, so that substr below
  // removes just the report.
  const std::size_t reportSize = run.console().size();
  for (const auto& file : files) run.ctx.sources.fileNames.push_back(file.first);
  ScanResult result;
  result.stopped = run.stops([&] {
    if (run.ctx.options.includeFunctions) listFunctionNames(scanOf(run.ctx));
    resetNameList(run.ctx.names, run.ctx.routines, nameRulesOf(run.ctx.options));
    scanSources(scanOf(run.ctx));
    closeIndex(run.ctx.names, run.ctx.routines);
  });
  // Names count from 1. They are collected after a stop too, so a test sees what the list held by
  // then.
  for (int p = 1; p <= run.ctx.names.nameCount; ++p) {
    result.entries.push_back(std::to_string(run.ctx.names.kinds[p]) + " " +
                             std::string(nameAt(run.ctx.names, p)));
  }
  result.console = run.console().substr(reportSize);
  return result;
}

void writeWorkedExample(const TempDir& dir, bool scale) {
  dir.write("MAIN.FOR",
            sourceText({"C     THE MAIN PROGRAM", "      PROGRAM MAIN", "      CALL INIT",
                        "      CALL WORK(1)", "      CALL DONE", "      END"}));
  // The list leaves STEP open, so that the SCALE line can join its body before the END added below
  // closes it.
  std::vector<std::string> util = {
      "      SUBROUTINE INIT",    "      END",
      "      SUBROUTINE WORK(N)", "      CALL STEP(N)",
      "      CALL LOG('WORK')",   "      END",
      "      SUBROUTINE STEP(N)", "      IF (N .GT. 0) CALL LOG('STEP')"};
  if (scale) util.push_back("      X = SCALE(N)");
  for (const char* line : {"      END", "      SUBROUTINE LOG(S)", "      CHARACTER*(*) S",
                           "      WRITE (6, *) S", "      END"}) {
    util.push_back(line);
  }
  if (scale) {
    for (const char* line : {"      REAL FUNCTION SCALE(N)", "      SCALE = N", "      END"}) {
      util.push_back(line);
    }
  }
  dir.write("UTIL.FOR", sourceText(util));
}

void writeProgram(const TempDir& dir, const Program& routines) {
  std::vector<std::string> lines;
  for (const auto& [declaration, calls] : routines) {
    lines.push_back("      " + declaration);
    for (const std::string& call : calls) lines.push_back("      CALL " + call);
    lines.push_back("      END");
  }
  dir.write("MAIN.FOR", sourceText(lines));
}

std::string dotFile(const std::string& graph, const std::vector<std::string>& body) {
  std::string bytes = "digraph \"" + graph + "\" {\n  charset=\"latin1\";\n  node [shape=box];\n";
  for (const std::string& line : body) bytes += "  " + line + "\n";
  return bytes + "}\n";
}

std::vector<std::string> workedExampleConsole(const std::string& caseHeading,
                                              const std::string& chartName) {
  const std::string b12(12, ' ');
  return {"",
          "Extensions used:       *.for|" + std::string(18, ' '),
          "Maximum sublevels:  50",
          "Searching for MAIN.FOR" + b12,
          "Found.",
          "",
          "",
          "Listing all SUBROUTINE calls.",
          "MAIN.FOR    ",
          "UTIL.FOR    ",
          caseHeading,
          "",
          "Deriving TREE structure",
          "",
          "CALLMAP complete",
          "Output in files: " + chartName};
}

// Lines A and B give A CR LF B CR LF, the same bytes as fileLines; an empty list gives none, one
// empty line a single CR LF.
std::string consoleLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    bytes += lines[i];
  }
  if (!lines.empty()) bytes += "\r\n";
  return bytes;
}

std::string fileLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string sourceText(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes;
}

std::string filled(const std::string& text, std::size_t width) {
  // The comparison guards an unsigned subtraction that would wrap for a text longer than width. AB
  // at width 5 gets 3 blanks.
  return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

std::string laterOutputLine(const std::string& file) {
  // 17 is the length of "Output in files: ", so the name lines up under the chart's.
  return std::string(17, ' ') + filled(file, 20);
}

void writeSourceFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::filesystem::create_directories(path.parent_path());
  const std::string bytes = sourceText(lines);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> completeRunConsole(const std::string& patterns,
                                            const std::vector<std::string>& searchLines,
                                            const std::vector<std::string>& echoes,
                                            const std::string& chart,
                                            const std::vector<std::string>& hints) {
  // For a file searched and found, searchLines ends with one empty line of its own; the second one
  // before the Listing line is added here, which matches workedExampleConsole.
  std::vector<std::string> lines = {"", "Extensions used: " + filled(patterns, 30),
                                    "Maximum sublevels:  50"};
  lines.insert(lines.end(), searchLines.begin(), searchLines.end());
  lines.insert(lines.end(), {"", "Listing all SUBROUTINE calls."});
  lines.insert(lines.end(), echoes.begin(), echoes.end());
  lines.insert(lines.end(), {"Capitalizing all names...", "", "Deriving TREE structure"});
  lines.insert(lines.end(), hints.begin(), hints.end());
  lines.insert(lines.end(), {"", "CALLMAP complete", "Output in files: " + filled(chart, 20)});
  return lines;
}

}  // namespace callmap::testing
