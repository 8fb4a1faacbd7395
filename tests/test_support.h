// Helpers for tests that run the tool in-process on a temporary directory.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace callmap::testing {

// A fresh directory below the system's temporary directory, removed with everything in it.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes a file of exactly these bytes.
  void write(const std::string& name, std::string_view bytes) const;
  // The whole file, or "<missing>" when it cannot be read.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Makes `name` a link to a regular file whose reading fails (/proc/self/mem, read at offset
  // 0). False where the platform has no such file.
  bool linkUnreadable(const std::string& name) const;

  std::filesystem::path path;
};

struct RunResult {
  int status = -1;
  std::string console;  // every console byte
};

// One complete in-process run in `dir` with these arguments.
RunResult runIn(const std::filesystem::path& dir, const std::vector<std::string>& arguments);

}  // namespace callmap::testing

namespace callmap {
struct RunContext;
}

namespace callmap::testing {

// A run context on which single phases are called directly. The command line is applied
// first (phase 1), so options and the console report are in place.
struct PhaseRun {
  PhaseRun(const std::filesystem::path& dir, const std::vector<std::string>& arguments);
  ~PhaseRun();

  // Every console byte so far, delivered or not.
  std::string console() const;
  // Runs `phase`; true when it ended in a fatal stop.
  bool stops(const std::function<void()>& phase);

  std::unique_ptr<RunContext> owned;
  RunContext& ctx;
  std::ostringstream consoleStream;
};

// Source files by name, each as its lines, in the order the scanning pass takes them.
using SourceFiles = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct ScanResult {
  std::vector<std::string> entries;  // the NameList as "kind NAME", in order
  std::string console;               // console bytes after the command-line report
  bool stopped = false;
};

// The function pre-pass (with -F) and the scanning pass over these files, in this order.
ScanResult scanFiles(const SourceFiles& files, const std::vector<std::string>& arguments);

// The worked example: MAIN (in MAIN.FOR) calls INIT, WORK and DONE; WORK calls STEP then LOG;
// STEP calls LOG; INIT and LOG call nothing; DONE is declared nowhere (all but MAIN in UTIL.FOR).
// With `scale`, STEP also refers to the FUNCTION SCALE, which only -F charts.
void writeWorkedExample(const TempDir& dir, bool scale = false);

// A program in one file MAIN.FOR: each routine is its declaration line and the names it calls.
using Program = std::vector<std::pair<std::string, std::vector<std::string>>>;
void writeProgram(const TempDir& dir, const Program& routines);

// The DOT file of a graph named `graph`: the fixed head, then the node and edge lines (each
// indented by two blanks), then the closing brace; every line ends with LF.
std::string dotFile(const std::string& graph, const std::vector<std::string>& body);

// The console lines of a complete run of main with -EF on the worked example.
std::vector<std::string> workedExampleConsole(
    const std::string& caseHeading = "Capitalizing all names...",
    const std::string& chartName = "MAIN.TRE            ");

// Console bytes as the line writer frames them: nothing before the first line, CR LF before
// each later one, one CR LF at the end.
std::string consoleLines(const std::vector<std::string>& lines);

// File bytes: each line followed by CR LF.
std::string fileLines(const std::vector<std::string>& lines);

// Fixed-form source lines joined with LF.
std::string sourceText(const std::vector<std::string>& lines);

// The text filled with blanks to `width` characters; a longer one whole.
std::string filled(const std::string& text, std::size_t width);

// The console line naming a file written after the chart, under the chart named in "Output in
// files: ".
std::string laterOutputLine(const std::string& file);

// Writes source lines (joined as sourceText joins them) to `path`, making its directory first.
void writeSourceFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

// The console lines of a run that completes, from the command-line report on: the patterns of
// "Extensions used: ", the search lines, the echo lines (with any warnings), the hints, and the
// chart named in "Output in files: ".
std::vector<std::string> completeRunConsole(const std::string& patterns,
                                            const std::vector<std::string>& searchLines,
                                            const std::vector<std::string>& echoes,
                                            const std::string& chart,
                                            const std::vector<std::string>& hints = {});

}  // namespace callmap::testing
