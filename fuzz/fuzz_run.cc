// Fuzz target: one whole in-process run on a fresh directory. The input is split into an
// argument list and a few source files:
//
//   ARG1<TAB>ARG2<TAB>...<LF>      the first line: the arguments (an empty line: none)
//   @@ NAME<LF>bytes...            each further section: one file of the directory
//
// The run must end with status 0 or 1, frame its console as the line writer does, write a
// chart of CR LF lines of at most 80 bytes, and change no other file, inside or outside the
// directory. A --dir that could reach outside the directory is made to name the directory
// itself.
//
// The chart has no size limit of its own: a call graph of a few routines that call each other
// in a cycle with more than one call per routine unfolds into a chart that doubles with every
// level, down to 50 levels. So that such an input costs seconds and not the disk, files are
// limited to kFileSizeLimit bytes: a chart that would grow beyond it meets a write failure,
// which the run reports like any other ("Error writing file ", status 1).
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_driver.h"
#include "fuzz/fuzz_checks.h"

namespace callmap::fuzz {
namespace {

constexpr std::size_t kMaxArguments = 9;
constexpr std::size_t kMaxFiles = 4;
constexpr std::size_t kMaxNameLength = 40;
constexpr std::string_view kFileMark = "@@ ";
constexpr rlim_t kFileSizeLimit = 4 * 1024 * 1024;

void limitFileSize() {
  ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = std::min(limit.rlim_max, kFileSizeLimit);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

struct Input {
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> files;
};

// A name that stays inside the directory: no separator, no NUL, not "." or "..".
std::string fileName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (c != '/' && c != '\0' && name.size() < kMaxNameLength) name += c;
  }
  if (name == "." || name == "..") name.clear();
  return name;
}

Input splitInput(std::string_view bytes) {
  Input input;
  const std::size_t lineEnd = bytes.find('\n');
  const std::string_view argumentLine = bytes.substr(0, lineEnd);
  bytes = lineEnd == bytes.npos ? std::string_view() : bytes.substr(lineEnd + 1);
  if (!argumentLine.empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = argumentLine.find('\t', start);
      if (input.arguments.size() < kMaxArguments) {
        // An argument ends at a NUL byte, as one of a real command line does.
        const std::string_view argument = argumentLine.substr(start, tab - start);
        input.arguments.emplace_back(argument.substr(0, argument.find('\0')));
      }
      if (tab == argumentLine.npos) break;
      start = tab + 1;
    }
  }
  while (bytes.starts_with(kFileMark)) {
    bytes.remove_prefix(kFileMark.size());
    const std::size_t nameEnd = bytes.find('\n');
    const std::string name = fileName(bytes.substr(0, nameEnd));
    bytes = nameEnd == bytes.npos ? std::string_view() : bytes.substr(nameEnd + 1);
    std::size_t next = bytes.find(std::string("\n") + std::string(kFileMark));
    const std::string_view content = bytes.substr(0, next == bytes.npos ? bytes.npos : next + 1);
    bytes = next == bytes.npos ? std::string_view() : bytes.substr(next + 1);
    if (name.empty() || input.files.size() == kMaxFiles) continue;
    bool known = false;
    for (const auto& file : input.files) known = known || file.first == name;
    if (!known) input.files.emplace_back(name, std::string(content));
  }
  return input;
}

bool plainArguments(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a.find_first_of("\r\n") != a.npos) return false;
  }
  return true;
}

}  // namespace
}  // namespace callmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callmap::fuzz;
  static const std::filesystem::path base = processDirectory("run");
  static const bool limited = (limitFileSize(), true);
  (void)limited;
  const std::filesystem::path work = base / "work";
  freshDirectory(base);
  std::filesystem::create_directory(work);

  Input input = splitInput(std::string_view(reinterpret_cast<const char*>(data), size));
  keepInsideDirectory(input.arguments);
  for (const auto& [name, content] : input.files) {
    std::ofstream file(work / name, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  const DirectoryFiles before = readDirectory(work);

  std::ostringstream consoleStream;
  const int status = callmap::run(input.arguments, work, consoleStream);
  const std::string console = consoleStream.str();
  // File names are echoed as they stand: a CR in one reaches the console too.
  bool plain = plainArguments(input.arguments);
  for (const auto& file : input.files) plain = plain && file.first.find('\r') == std::string::npos;
  checkRunConsole(console, status, plain, asksForQuiet(input.arguments));

  // The chart: named on the completion line of a complete run.
  std::string chartName;
  constexpr std::string_view kOutputIn = "Output in files: ";
  const std::size_t at = console.rfind(kOutputIn);
  if (status == 0 && at != console.npos && plain) {
    // The chart's name ends its line; the lines of further files (--dot, --html) follow it.
    chartName = console.substr(at + kOutputIn.size());
    chartName.erase(chartName.find("\r\n"));
    chartName.erase(chartName.find_last_not_of(' ') + 1);
  }

  // A chart cut short by a write failure is the one file a stopped run may have written.
  constexpr std::string_view kWriteFailure = "\r\nError writing file ";
  const std::size_t failure = status == 1 ? console.find(kWriteFailure) : console.npos;
  if (failure != console.npos && plain) {
    const std::size_t from = failure + kWriteFailure.size();
    chartName = console.substr(from, console.find('\r', from) - from);
    chartName.erase(chartName.find_last_not_of(' ') + 1);
  }
  // With a CR in a name the console cannot be taken apart: any chart may then have been written.
  const bool chartUnknown = (status == 0 || failure != console.npos) && chartName.empty();
  // With --dot a DOT file, with --xref and --json the views, with --html a page, is created or
  // replaced after the chart.
  const auto mayChange = [&](const std::string& name) {
    return name == chartName || (chartUnknown && name.ends_with(".TRE")) || isViewFile(name);
  };

  const DirectoryFiles after = readDirectory(work);
  for (const auto& [name, bytes] : before) {
    if (mayChange(name)) continue;
    const auto found = after.find(name);
    FUZZ_CHECK(found != after.end() && found->second == bytes);
  }
  std::size_t added = 0;
  for (const auto& [name, bytes] : after) {
    if (before.count(name) != 0) continue;
    ++added;
    // Only the chart (and the DOT file and the page) can appear: whole after a complete run,
    // empty after any other stop.
    FUZZ_CHECK(name.ends_with(".TRE") || isViewFile(name));
    if (status == 1 && !mayChange(name)) FUZZ_CHECK(bytes.empty());
  }
  FUZZ_CHECK(added <= 5);
  // The views of a complete run are named like the chart. A file of such a name that the run
  // left as it was is one of the input files, not a view.
  if (status == 0 && chartName.ends_with(".TRE")) {
    const std::string stem = chartName.substr(0, chartName.size() - 4);
    const auto written = [&](const std::string& name) -> const std::string* {
      const auto found = after.find(name);
      if (found == after.end()) return nullptr;
      const auto old = before.find(name);
      return old != before.end() && old->second == found->second ? nullptr : &found->second;
    };
    if (const std::string* page = written(stem + ".html")) checkHtmlPage(*page);
    if (const std::string* json = written(stem + ".json")) checkGraphJson(*json);
    if (const std::string* xref = written(stem + ".XRF")) checkCrossReference(*xref);
  }
  if (!chartName.empty()) {
    const auto chart = after.find(chartName);
    FUZZ_CHECK(chart != after.end());
    std::string_view bytes = chart->second;
    // A write failure may cut the chart inside a line: its whole lines are checked.
    if (status == 1) {
      const std::size_t lastEnd = bytes.rfind("\r\n");
      bytes = lastEnd == bytes.npos ? std::string_view() : bytes.substr(0, lastEnd + 2);
    }
    checkChart(bytes, plain);
  }
  // Nothing is written beside the directory.
  const DirectoryFiles outside = readDirectory(base);
  FUZZ_CHECK(outside.size() == 1 && outside.count("work") == 1);
  return 0;
}
