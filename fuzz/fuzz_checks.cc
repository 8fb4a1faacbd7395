#include "fuzz/fuzz_checks.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/name_list.h"

namespace callmap::fuzz {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kShownRecord = 79;  // a console record without its control position
constexpr std::size_t kFileRecord = 80;

// Every text a fatal stop ends the console with.
constexpr std::array<std::string_view, 8> kStopTexts = {
    " ",
    "Stop - Program terminated.",
    "Program-name wrong",
    "Program source not found in this directory.",
    "Maximum number of names exceeded",
    "Maximum number of FUNCTION names exceeded",
    "Program not in list (did you use capitals/lower case?)",
    "Error opening CALLMAP.TRE",
};

// The stop texts that name what they stopped at.
constexpr std::array<std::string_view, 3> kStopPrefixes = {
    "Unknown option: ",
    "Invalid option value: ",
    "Cannot list directory ",
};

bool isStopText(std::string_view text) {
  for (std::string_view stopText : kStopTexts) {
    if (text == stopText) return true;
  }
  for (std::string_view prefix : kStopPrefixes) {
    if (text.starts_with(prefix)) return true;
  }
  return false;
}

// The lines of bytes that end with CR LF, each without its line end.
std::vector<std::string_view> splitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(kCrLf);
    FUZZ_CHECK(end != bytes.npos);
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + kCrLf.size());
  }
  return lines;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

void fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "invariant violated at %s:%d: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

void checkStatement(const ReadingState& r) {
  const std::string& s = r.statement;
  FUZZ_CHECK(s.size() >= 7);
  // The text begins in column 7: column 7 is blank only when there is no text at all.
  if (s[6] == ' ') FUZZ_CHECK(s.find_first_not_of(' ', 6) == s.npos);
  for (char c : s) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
  // Line ends never reach a statement.
  FUZZ_CHECK(s.find_first_of("\r\n") == s.npos);
}

void checkTables(const RunContext& ctx) {
  const NameList& list = ctx.names;
  const RoutineIndex& routines = ctx.routines;
  const bool unlimited = ctx.options.unlimited;
  FUZZ_CHECK(list.nameCount >= 0 && (unlimited || list.nameCount <= kNameListCapacity));
  FUZZ_CHECK(routines.routineCount >= 0 && routines.routineCount <= list.nameCount);
  FUZZ_CHECK(list.starts.size() == static_cast<std::size_t>(list.nameCount) + 2);
  FUZZ_CHECK(list.kinds.size() == static_cast<std::size_t>(list.nameCount) + 1);
  const auto routineCount = static_cast<std::size_t>(routines.routineCount);
  FUZZ_CHECK(routines.decl.size() == routineCount + 2);  // the end marker included
  // The end marker closes the last block.
  FUZZ_CHECK(routines.decl[routineCount + 1] == list.nameCount + 1);
  // Statements before the first declaration store nothing: entry 1 opens the first block.
  if (list.nameCount > 0) FUZZ_CHECK(routineCount > 0 && routines.decl[1] == 1);

  for (std::size_t k = 1; k <= routineCount; ++k) {
    const std::int32_t first = routines.decl[k];
    const std::int32_t end = routines.decl[k + 1];
    FUZZ_CHECK(first >= 1 && first < end);  // positions increasing
    FUZZ_CHECK(isDeclarationKind(list.kinds[static_cast<std::size_t>(first)]));
    std::set<std::string_view> inBlock;
    bool ownNameAgain = false;
    for (std::int32_t p = first; p < end; ++p) {
      const auto position = static_cast<std::size_t>(p);
      const std::int32_t kind = list.kinds[position];
      if (p > first) {
        // Declaration kinds stand exactly at the index positions.
        FUZZ_CHECK(kind == kCallEntry || kind == kFunctionReferenceEntry ||
                   kind == kCandidateCallEntry || kind == kCandidateReferenceEntry);
        if (kind == kFunctionReferenceEntry || kind == kCandidateReferenceEntry)
          FUZZ_CHECK(ctx.options.includeFunctions);
      }
      const std::string_view name = nameAt(list, p);
      FUZZ_CHECK(name.find_first_not_of(' ') != name.npos);
      // Qualified names (SCOPE::NAME) and the lines of bindings (T%B) are kept whole.
      FUZZ_CHECK(unlimited || name.size() <= kNameWidth ||
                 name.find_first_of(":%") != std::string_view::npos);
      for (char c : name) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
      // No name twice within a block, and no reference repeats the routine's own name but, with
      // --prune, its one call of itself.
      if (!inBlock.insert(name).second) {
        FUZZ_CHECK(ctx.options.prune && name == nameAt(list, first) && !ownNameAgain);
        ownNameAgain = true;
      }
      // Without name resolution a function reference names a FUNCTION of the pre-pass.
      if (kind == kFunctionReferenceEntry && !ctx.scopes.needed) {
        bool known = false;
        for (const std::string& f : ctx.functions.functionNames)
          known = known || fieldsEqual(f, name);
        FUZZ_CHECK(known);
      }
    }
  }

  // Entry points belong to declared routines, in the order of their routines.
  std::int32_t lastRoutine = 1;
  for (const EntryPoint& entry : routines.entryPoints) {
    FUZZ_CHECK(entry.routine >= lastRoutine && entry.routine <= routines.routineCount);
    FUZZ_CHECK(!entry.name.empty() && (unlimited || entry.name.size() <= kNameWidth));
    lastRoutine = entry.routine;
  }

  const FunctionNameList& functions = ctx.functions;
  FUZZ_CHECK(unlimited || functions.functionNames.size() <= kFunctionNameCapacity);
  FUZZ_CHECK(functions.functionTexts.size() == functions.functionNames.size());
  std::set<std::string_view> distinct;
  for (const std::string& f : functions.functionNames) {
    FUZZ_CHECK(f.size() == kNameWidth || (unlimited && f.size() > kNameWidth));
    FUZZ_CHECK(distinct.insert(f).second);
  }
}

void checkConsole(std::string_view console, bool plainTexts, bool stopped) {
  if (console.empty()) {
    FUZZ_CHECK(!stopped);
    return;
  }
  FUZZ_CHECK(endsWith(console, kCrLf));
  if (!plainTexts) return;
  for (std::size_t i = 0; i < console.size(); ++i) {
    if (console[i] == '\r') FUZZ_CHECK(i + 1 < console.size() && console[i + 1] == '\n');
    if (console[i] == '\n') FUZZ_CHECK(i > 0 && console[i - 1] == '\r');
  }
  const std::vector<std::string_view> lines = splitLines(console);
  // A stop ends the open line, writes its text and its line end, then the lines that say more
  // (a guess at the option meant, what the files declare, a hint); the line it leaves open is
  // ended by the end of the run: an empty last line, unless nothing stood before the stop. The
  // stop text and the lines after it are written whole, unwrapped (they may name a long
  // argument or file).
  std::size_t stopLine = lines.size();
  if (stopped) {
    while (stopLine > 0 && !isStopText(lines[stopLine - 1])) --stopLine;
    FUZZ_CHECK(stopLine > 0);
    --stopLine;
  }
  for (std::size_t i = 0; i < stopLine; ++i) FUZZ_CHECK(lines[i].size() <= kShownRecord);
  if (stopped && stopLine > 0) FUZZ_CHECK(lines.back().empty());
}

void checkRunConsole(std::string_view console, int status, bool plainTexts, bool quiet) {
  FUZZ_CHECK(status == 0 || status == 1);
  checkConsole(console, plainTexts, status == 1);
  FUZZ_CHECK(!console.empty());
  constexpr std::string_view kUsageFirst = "CALLMAP derives the (active) subroutine structure\r\n";
  constexpr std::string_view kUsageLast = "For more information contact your dealer (Quil).\r\n";
  constexpr std::string_view kHelpLast = "  callmap dchkaa --src=../.. --prune\r\n";
  constexpr std::string_view kVersion = "callmap ";
  constexpr std::string_view kReportStart = "\r\nExtensions used: ";
  constexpr std::string_view kCompletion = "CALLMAP complete\r\nOutput in files: ";
  if (console.starts_with(kUsageFirst)) {
    FUZZ_CHECK(status == 0 && (endsWith(console, kUsageLast) || endsWith(console, kHelpLast)));
    return;
  }
  if (console.starts_with(kVersion)) {
    FUZZ_CHECK(status == 0 && console.find(kCrLf) == console.size() - kCrLf.size());
    return;
  }
  if (console.starts_with("Program-name wrong\r\n") || console.starts_with("Unknown option: ") ||
      console.starts_with("Invalid option value: ")) {
    FUZZ_CHECK(status == 1);
    return;
  }
  // Every other run begins with the command-line report after an empty line; a quiet one
  // leaves it out.
  FUZZ_CHECK(quiet || console.starts_with(kReportStart));
  if (status == 1) return;
  // The normal end: the completion lines, with the chart name of 20 characters (more with a
  // longer program name), and one more line for each further file (--dot, --html).
  const std::size_t at = console.rfind(kCompletion);
  FUZZ_CHECK(at != console.npos);
  if (plainTexts) {
    const std::size_t nameEnd = console.find(kCrLf, at + kCompletion.size());
    FUZZ_CHECK(nameEnd - (at + kCompletion.size()) >= kNameWidth);
    // Each further output file on a line of its own, below the chart's name.
    for (std::size_t line = nameEnd + kCrLf.size(); line < console.size();) {
      FUZZ_CHECK(console.compare(line, 17, std::string(17, ' ')) == 0);
      const std::size_t end = console.find(kCrLf, line);
      FUZZ_CHECK(end != console.npos && end - line > 17);
      line = end + kCrLf.size();
    }
  }
}

void checkChart(std::string_view bytes, bool plainTexts) {
  FUZZ_CHECK(bytes.empty() || endsWith(bytes, kCrLf));
  if (!plainTexts) return;
  for (std::string_view line : splitLines(bytes)) {
    FUZZ_CHECK(line.size() <= kFileRecord);
    FUZZ_CHECK(line.find_first_of("\r\n") == line.npos);
  }
}

bool isViewFile(std::string_view name) {
  return name.ends_with(".DOT") || name.ends_with(".html") || name.ends_with(".XRF") ||
         name.ends_with(".json");
}

namespace {

// Latin-1 as UTF-8: each byte above ASCII a lead byte C2 or C3 with one continuation byte.
void checkLatin1AsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    FUZZ_CHECK((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80);
    ++i;
  }
}

}  // namespace

void checkGraphJson(std::string_view bytes) {
  FUZZ_CHECK(bytes.starts_with("{\n  \"root\": "));
  FUZZ_CHECK(endsWith(bytes, "\n}\n"));
  // Control characters are escaped; only the line ends stand as they are.
  for (const char c : bytes) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
  checkLatin1AsUtf8(bytes);
}

void checkCrossReference(std::string_view bytes) {
  FUZZ_CHECK(bytes.starts_with("callmap cross-reference of "));
  FUZZ_CHECK(endsWith(bytes, "\n"));
}

void checkHtmlPage(std::string_view bytes) {
  constexpr std::string_view kDataStart = "<script type=\"application/json\" id=\"callmap-data\">";
  FUZZ_CHECK(endsWith(bytes, "</html>\n"));
  const std::size_t start = bytes.find(kDataStart);
  FUZZ_CHECK(start != bytes.npos);
  const std::size_t from = start + kDataStart.size();
  const std::size_t end = bytes.find("</script>", from);
  FUZZ_CHECK(end != bytes.npos);
  const std::string_view data = bytes.substr(from, end - from);
  FUZZ_CHECK(data.find_first_of("<>&") == data.npos);
  checkLatin1AsUtf8(data);
}

void keepInsideDirectory(std::vector<std::string>& arguments) {
  for (const std::string_view option : {"--dir=", "--src="}) {
    for (std::string& argument : arguments) {
      if (!equalIgnoringCase(std::string_view(argument).substr(0, option.size()), option)) {
        continue;
      }
      const std::string_view value = std::string_view(argument).substr(option.size());
      if (value.starts_with('/') || value.find("..") != value.npos) {
        argument = std::string(option) + ".";
      }
    }
  }
}

bool asksForQuiet(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (equalIgnoringCase(argument, "--quiet")) return true;
  }
  return false;
}

DirectoryFiles readDirectory(const std::filesystem::path& dir) {
  DirectoryFiles files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  if (file) bytes << file.rdbuf();
  return bytes.str();
}

void freshDirectory(const std::filesystem::path& base) {
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  std::filesystem::create_directories(base);
}

std::filesystem::path processDirectory(std::string_view target) {
  return std::filesystem::temp_directory_path() /
         ("callmap_fuzz_" + std::string(target) + "_" + std::to_string(::getpid()));
}

}  // namespace callmap::fuzz
