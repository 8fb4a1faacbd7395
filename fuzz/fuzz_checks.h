// Invariants the fuzz targets hold every input to. A violated invariant prints what failed and
// aborts, so that libFuzzer keeps the input as a finding just as it does a crash.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {
struct RunContext;
struct ReadingState;
}  // namespace callmap

namespace callmap::fuzz {

[[noreturn]] void fail(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::callmap::fuzz::fail(#condition, __FILE__, __LINE__))

// A finished statement is in its normal form.
void checkStatement(const ReadingState& r);

// The NameList, the RoutineIndex (closed by closeIndex) and the FunctionNameList after the
// scanning pass.
void checkTables(const RunContext& ctx);

// The console as the line writer frames it. `plainTexts`: no item written held a CR or LF, so
// these bytes appear only as the line ends the writer puts in. `stopped`: the bytes end with a
// fatal stop.
void checkConsole(std::string_view console, bool plainTexts, bool stopped);

// The console of a whole run(): the framing above, the status, and how each kind of end looks.
// A quiet run (--quiet) may leave out every line but warnings, stops, hints and completion.
void checkRunConsole(std::string_view console, int status, bool plainTexts, bool quiet);

// A chart file: every line ends with CR LF and holds at most 80 bytes before it (`plainTexts`:
// no CR or LF inside a line).
void checkChart(std::string_view bytes, bool plainTexts);

// A complete web page (--html): it ends as the template does, and its data element holds
// valid UTF-8 without '<', '>' or '&', so that no name can end the element or start markup.
void checkHtmlPage(std::string_view bytes);

// Whether a file of this name is one that a long option writes beside the chart: the DOT
// file, the views (.XRF, .json) or the page.
bool isViewFile(std::string_view name);

// The JSON file of --json: its frame, and every byte above 127 a Latin-1 character in UTF-8.
void checkGraphJson(std::string_view bytes);

// The cross-reference of --xref: its header, and whole LF lines.
void checkCrossReference(std::string_view bytes);

// Makes every --dir and --src argument that could reach outside the run's directory (an absolute
// one, or one holding "..") name the directory itself, so that a run reads only its own files.
void keepInsideDirectory(std::vector<std::string>& arguments);

// Whether the arguments ask for a quiet console.
bool asksForQuiet(const std::vector<std::string>& arguments);

// Every file of a directory (not below it), name to bytes.
using DirectoryFiles = std::map<std::string, std::string>;
DirectoryFiles readDirectory(const std::filesystem::path& dir);

// The bytes of a file, or "" when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A fresh, empty directory for one input: `base` is emptied and made again.
void freshDirectory(const std::filesystem::path& base);

// The directory below the system's temporary directory that this fuzzing process works in.
std::filesystem::path processDirectory(std::string_view target);

}  // namespace callmap::fuzz
