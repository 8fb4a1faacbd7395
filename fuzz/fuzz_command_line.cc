// Fuzz target: the command line alone. The input is the argument list, the arguments separated
// by NUL bytes, applied to one small fixed program whose sources have each extension the
// options can select. The run must end with status 0 or 1, frame its console as the line writer
// does, leave the sources unchanged and write nothing outside its directory. A --dir or --src
// that could reach outside the directory is made to name the directory itself; a few folders
// below it give --src a tree to walk.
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

constexpr std::size_t kMaxArguments = 10;

// MAIN calls a subroutine in each of the other files and, with -F, a FUNCTION.
const DirectoryFiles kSources = {
    {"MAIN.029",
     "      PROGRAM MAIN\n      CALL INPUT\n      X = AREA(1.0)\n      CALL REPORT\n"
     "      CALL INPUT\n      END\n"},
    {"INPUT.FOR",
     "      SUBROUTINE INPUT\n      CALL CHECK\nC     CALL NEVER\n      END\n"
     "      SUBROUTINE CHECK\n      CALL REPORT\n      END\n"},
    {"report.q",
     "      SUBROUTINE REPORT\n      CALL CHECK\n      END\n"
     "      REAL FUNCTION AREA(R)\n      AREA = R\n      CALL CHECK\n      END\n"},
    {"main.for", "      PROGRAM MAIN\n      CALL REPORT\n      END\n"},
};

// Folders below the directory, for --src=. to walk: one with a routine of its own, one below
// it in free form, and a hidden one that is never read.
const DirectoryFiles kTreeSources = {
    {"lib/TOOL.f", "      SUBROUTINE TOOL\n      CALL CHECK\n      END\n"},
    {"lib/deep/part.f90", "subroutine part\n  call tool\nend subroutine\n"},
    {".hidden/X.f", "      SUBROUTINE INPUT\n      END\n"},
};

}  // namespace
}  // namespace callmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callmap::fuzz;
  static const std::filesystem::path base = processDirectory("command_line");
  const std::filesystem::path work = base / "work";
  freshDirectory(base);
  std::filesystem::create_directory(work);
  for (const DirectoryFiles* files : {&kSources, &kTreeSources}) {
    for (const auto& [name, content] : *files) {
      std::filesystem::create_directories((work / name).parent_path());
      std::ofstream file(work / name, std::ios::binary | std::ios::trunc);
      file.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
  }

  std::vector<std::string> arguments;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool plain = true;
  while (!bytes.empty() && arguments.size() < kMaxArguments) {
    const std::size_t end = bytes.find('\0');
    arguments.emplace_back(bytes.substr(0, end));
    plain = plain && arguments.back().find_first_of("\r\n") == std::string::npos;
    bytes = end == bytes.npos ? std::string_view() : bytes.substr(end + 1);
  }

  keepInsideDirectory(arguments);

  std::ostringstream consoleStream;
  const int status = callmap::run(arguments, work, consoleStream);
  checkRunConsole(consoleStream.str(), status, plain, asksForQuiet(arguments));

  const DirectoryFiles after = readDirectory(work);
  for (const auto& [name, content] : kSources) {
    const auto found = after.find(name);
    FUZZ_CHECK(found != after.end() && found->second == content);
  }
  for (const auto& [name, content] : kTreeSources) {
    FUZZ_CHECK(readFile(work / name) == content);
  }
  // The chart, with --dot the DOT file, with --xref and --json the views and with --html the
  // page, are the only files that may appear beside the folders of kTreeSources.
  for (const auto& [name, content] : after) {
    if (kSources.count(name) != 0 || name.ends_with(".DOT")) continue;
    if (name == "lib" || name == ".hidden") continue;
    if (name.ends_with(".html")) {
      if (status == 0) checkHtmlPage(content);
      continue;
    }
    if (name.ends_with(".json")) {
      if (status == 0) checkGraphJson(content);
      continue;
    }
    if (name.ends_with(".XRF")) {
      if (status == 0) checkCrossReference(content);
      continue;
    }
    FUZZ_CHECK(name.ends_with(".TRE"));
    checkChart(content, plain);
  }
  // Two folders, the chart, and the DOT file, the two views and the page.
  FUZZ_CHECK(after.size() <= kSources.size() + 2 + 5);
  const DirectoryFiles outside = readDirectory(base);
  FUZZ_CHECK(outside.size() == 1 && outside.count("work") == 1);
  return 0;
}
