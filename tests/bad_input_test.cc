// Bad input from end to end: whatever the directory holds, a run ends with the console the
// tool defines and status 0 or 1, never crashes or hangs, and changes no source file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "discovery/source_files.h"
#include "driver/run_context.h"
#include "scanner/name_list.h"
#include "scanner/statement_reader.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::fileLines;
using testing::PhaseRun;
using testing::runIn;
using testing::TempDir;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kChart = "MAIN.TRE";

// Bytes and modification time of every regular file of a directory, links not followed.
struct FileState {
  std::string bytes;
  fs::file_time_type modified;
  bool operator==(const FileState&) const = default;
};
using DirectoryState = std::map<std::string, FileState>;

DirectoryState directoryState(const TempDir& dir, const std::string& except = "") {
  DirectoryState state;
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    const std::string name = entry.path().filename().string();
    if (name == except || !fs::is_regular_file(fs::symlink_status(entry.path()))) continue;
    state[name] = {dir.read(name), fs::last_write_time(entry.path())};
  }
  return state;
}

// Sets every file an hour back, so that a rewrite would show in its modification time.
void ageFiles(const TempDir& dir) {
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    if (fs::is_regular_file(fs::symlink_status(entry.path()))) {
      fs::last_write_time(entry.path(), past);
    }
  }
}

std::string echo(const std::string& fileName) {
  return fileName + std::string(fileName.size() < 12 ? 12 - fileName.size() : 0, ' ');
}

std::string field20(const std::string& text) {
  return text + std::string(text.size() < 20 ? 20 - text.size() : 0, ' ');
}

struct RunShape {
  std::string patterns = "*.029|" + std::string(24, ' ');
  Lines searched = {"MAIN.029"};
  Lines functions;  // with -F: the names the pre-pass lists
  bool includeFunctions = false;
  Lines echoes = {"MAIN.029"};
};

// The console up to and including the echo of the files the scanning pass reads.
Lines scanConsole(const RunShape& shape) {
  Lines lines = {"", "Extensions used: " + shape.patterns, "Maximum sublevels:  50"};
  for (const std::string& candidate : shape.searched) {
    lines.push_back("Searching for " + field20(candidate));
  }
  lines.insert(lines.end(), {"Found.", ""});
  if (shape.includeFunctions) {
    lines.push_back("Listing all FUNCTION names.");
    for (const std::string& name : shape.functions) lines.push_back(field20(name));
  }
  lines.insert(lines.end(), {"", shape.includeFunctions ? "Listing all SUBROUTINE & FUNCTION calls."
                                                        : "Listing all SUBROUTINE calls."});
  for (const std::string& file : shape.echoes) lines.push_back(echo(file));
  return lines;
}

// The whole console of a complete run of MAIN.
std::string completeConsole(const RunShape& shape) {
  Lines lines = scanConsole(shape);
  lines.insert(lines.end(), {"Capitalizing all names...", "", "Deriving TREE structure", "",
                             "CALLMAP complete", "Output in files: " + field20(kChart)});
  return consoleLines(lines);
}

// The whole console of a run that stops with `ending` lines after the given prefix.
std::string stoppedConsole(Lines lines, const Lines& ending) {
  lines.insert(lines.end(), ending.begin(), ending.end());
  lines.push_back("");
  return consoleLines(lines);
}

// Tree-line texts: a CALL, and with -F a function reference.
std::string call(const std::string& name) {
  return name + "    ";
}
std::string ref(const std::string& name) {
  return name + " (F)";
}

// The chart of a main program MAIN whose block holds these entries, none of them expanded.
std::string flatChart(const Lines& entries) {
  Lines lines = {"Maximum sublevels:  50", " ", " " + field20("MAIN"), " | "};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    lines.push_back(std::string(" ") + (i + 1 == entries.size() ? "\\-" : "|-") + entries[i]);
  }
  return fileLines(lines);
}

// Runs in `dir` and checks that no file but the chart changed.
testing::RunResult runUnchanged(const TempDir& dir, const Lines& arguments) {
  ageFiles(dir);
  const DirectoryState before = directoryState(dir, kChart);
  const testing::RunResult result = runIn(dir.path, arguments);
  EXPECT_EQ(directoryState(dir, kChart), before);
  return result;
}

TEST(BadInputTest, BinaryFileNamedLikeASource) {
  // Random bytes of every value but the letters: any line ends, NULs, Ctrl-Z, bytes above 127.
  // Without letters no line can declare or call anything.
  std::mt19937 random(8);
  std::string junk;
  while (junk.size() < 300000) {
    const char c = static_cast<char>(random() & 0xFF);
    if (!std::isalpha(static_cast<unsigned char>(c))) junk += c;
  }
  TempDir dir;
  dir.write("JUNK.029", junk);
  dir.write("MAIN.029", "      PROGRAM MAIN\n      CALL A\n");
  const auto result = runUnchanged(dir, {"MAIN", "-F"});
  RunShape shape;
  shape.includeFunctions = true;
  shape.echoes = {"JUNK.029", "MAIN.029"};
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole(shape));
  EXPECT_EQ(dir.read(kChart), flatChart({call("A")}));
}

TEST(BadInputTest, NulBytesInsideLinesAreTakenAsTheyAre) {
  TempDir dir;
  dir.write("MAIN.029",
            "      PROGRAM MAIN\n"
            "      CALL A\0B\n"      // the NUL is part of the name
            "      CALL \0C\n"       // no capital letter: no call
            "\0     CALL D\n"        // an initial line
            "      CALL E\n\0\0"s);  // NULs at the end are no line
  const auto result = runUnchanged(dir, {"MAIN"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole({}));
  EXPECT_EQ(dir.read(kChart), flatChart({call("A\0B"s), call("D"), call("E")}));
}

TEST(BadInputTest, LineOfOneHundredMegabytes) {
  // Only columns 1 to 72 reach the statement; the rest of the line is read past.
  std::string text = "      PROGRAM MAIN\n      CALL A";
  text.resize(text.size() + 66, ' ');
  for (std::size_t i = 0; i < 100 * 1000 * 1000 / 8; ++i) text += " CALL Z ";
  text += "\n      CALL B\n";
  TempDir dir;
  dir.write("MAIN.029", text);
  const auto result = runUnchanged(dir, {"MAIN"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole({}));
  EXPECT_EQ(dir.read(kChart), flatChart({call("A"), call("B")}));
}

TEST(BadInputTest, StatementOfOneHundredThousandContinuationLines) {
  // The whole statement is searched: the function reference stands on its last line.
  std::string text = "      PROGRAM MAIN\n      CALL A(1\n";
  for (int i = 0; i < 100000; ++i) text += "     1 ,2\n";
  text += "     2 ,F(3))\n      CALL B\n      END\n      REAL FUNCTION F(X)\n      END\n";
  TempDir dir;
  dir.write("MAIN.029", text);
  const auto result = runUnchanged(dir, {"MAIN", "-F"});
  RunShape shape;
  shape.includeFunctions = true;
  shape.functions = {"F"};
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole(shape));
  EXPECT_EQ(dir.read(kChart), flatChart({call("A"), ref("F"), call("B")}));
}

TEST(BadInputTest, SourceGoneBetweenListingAndReading) {
  // The listing holds B.029; before the scanning pass reaches it, it is removed or replaced
  // by a directory.
  for (const bool makeDirectory : {false, true}) {
    TempDir dir;
    dir.write("A.029", "      PROGRAM MAIN\n      CALL B\n");
    dir.write("B.029", "      SUBROUTINE B\n");
    PhaseRun run(dir.path, {"MAIN"});
    run.ctx.sources = listSourceFiles(run.ctx.console, run.ctx.options, run.ctx.workDir);
    ASSERT_EQ(run.ctx.sources.fileNames, (Lines{"A.029", "B.029"}));
    fs::remove(dir.path / "B.029");
    if (makeDirectory) fs::create_directory(dir.path / "B.029");
    const std::string a = dir.read("A.029");
    EXPECT_TRUE(run.stops([&] {
      resetNameList(run.ctx.names, run.ctx.routines, nameRulesOf(run.ctx.options));
      scanSources(scanOf(run.ctx));
    }));
    EXPECT_EQ(run.console(),
              stoppedConsole({"", "Extensions used: *.029|" + std::string(24, ' '),
                              "Maximum sublevels:  50", echo("A.029"), echo("B.029")},
                             {"Error opening file " + field20("B.029"), " "}))
        << makeDirectory;
    EXPECT_FALSE(run.ctx.reading.file.handle.isOpen());
    EXPECT_EQ(dir.read("A.029"), a);
  }
}

TEST(BadInputTest, FifoDirectoryAndBrokenLinkNamedLikeSourcesAreNeverListed) {
  // Opening the FIFO would wait for a writer for ever; it is never listed, never opened.
  TempDir dir;
  dir.write("MAIN.029", "      PROGRAM MAIN\n      CALL A\n");
  ASSERT_EQ(::mkfifo((dir.path / "FIFO.029").c_str(), 0600), 0);
  fs::create_directory(dir.path / "DIR.029");
  fs::create_symlink("GONE.029", dir.path / "LINK.029");
  const auto result = runUnchanged(dir, {"MAIN"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole({}));
  EXPECT_EQ(dir.read(kChart), flatChart({call("A")}));
}

TEST(BadInputTest, ChartThatCannotBeOpened) {
  RunShape beforeScan;
  beforeScan.echoes.clear();
  const std::string stopConsole =
      stoppedConsole(scanConsole(beforeScan), {"Error opening CALLMAP.TRE"});
  {
    TempDir dir;
    dir.write("MAIN.029", "      PROGRAM MAIN\n      CALL A\n");
    dir.write(kChart, "OLD CHART\r\n");
    fs::permissions(dir.path / kChart, fs::perms::owner_read | fs::perms::group_read);
    const auto result = runUnchanged(dir, {"MAIN"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, stopConsole);
    EXPECT_EQ(dir.read(kChart), "OLD CHART\r\n");
  }
  {
    TempDir dir;
    dir.write("MAIN.029", "      PROGRAM MAIN\n      CALL A\n");
    fs::create_directory(dir.path / kChart);
    const auto result = runUnchanged(dir, {"MAIN"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, stopConsole);
    EXPECT_TRUE(fs::is_empty(dir.path / kChart));
  }
}

TEST(BadInputTest, ChartThatCannotBeWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  dir.write("MAIN.029", "      PROGRAM MAIN\n      CALL A\n");
  fs::create_symlink("/dev/full", dir.path / kChart);
  const auto result = runUnchanged(dir, {"MAIN"});
  Lines lines = scanConsole({});
  lines.insert(lines.end(), {"Capitalizing all names...", "", "Deriving TREE structure"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, stoppedConsole(lines, {"Error writing file " + field20(kChart), " "}));
  EXPECT_TRUE(fs::is_symlink(dir.path / kChart));
}

TEST(BadInputTest, ProgramNamesThatNameNoSourceHere) {
  // Path separators and wildcards are no more than bytes of the name: nothing outside the
  // directory is looked at, nothing is matched by pattern, no chart is made anywhere.
  TempDir outer;
  const fs::path work = outer.path / "work";
  fs::create_directory(work);
  outer.write("X.029", "      PROGRAM X\n");
  outer.write("work/MAIN.029", "      PROGRAM MAIN\n");
  outer.write("work/A.029", "      PROGRAM A\n");
  const Lines report = {"", "Extensions used: *.029|" + std::string(24, ' '),
                        "Maximum sublevels:  50"};
  for (const std::string name : {"../X", "A/B", "*", "?", "M*"}) {
    const auto result = runIn(work, {name});
    Lines lines = report;
    lines.push_back("Searching for " + field20(name + ".029"));
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.console,
              stoppedConsole(lines, {"Program source not found in this directory."}))
        << name;
  }
  const auto empty = runIn(work, {""});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.console, "Program-name wrong\r\n");
  Lines left;
  for (const auto& entry : fs::recursive_directory_iterator(outer.path)) {
    left.push_back(fs::relative(entry.path(), outer.path).string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Lines{"X.029", "work", "work/A.029", "work/MAIN.029"}));
}

// A name of five letters for each number, all different.
std::string letterName(int n) {
  std::string name = "S";
  for (int i = 0; i < 4; ++i, n /= 26) name += static_cast<char>('A' + n % 26);
  return name;
}

TEST(BadInputTest, NameListHoldsExactlyTwoThousandEntries) {
  // MAIN and its calls: 2000 entries fit, the 2001st stops the run.
  for (const int calls : {1999, 2000}) {
    TempDir dir;
    std::string text = "      PROGRAM MAIN\n";
    Lines entries;
    for (int i = 0; i < calls; ++i) {
      text += "      CALL " + letterName(i) + "\n";
      entries.push_back(call(letterName(i)));
    }
    dir.write("MAIN.029", text);
    dir.write(kChart, "OLD CHART\r\n");
    if (calls == 1999) {
      const auto result = runUnchanged(dir, {"MAIN"});
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.console, completeConsole({}));
      EXPECT_EQ(dir.read(kChart), flatChart(entries));
    } else {
      const auto result = runUnchanged(dir, {"MAIN"});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.console,
                stoppedConsole(scanConsole({}), {"Maximum number of names exceeded"}));
      EXPECT_EQ(dir.read(kChart), "OLD CHART\r\n");
    }
  }
}

TEST(BadInputTest, FunctionNameListHoldsExactlyFiveHundredNames) {
  for (const int count : {500, 501}) {
    TempDir dir;
    std::string text = "      PROGRAM MAIN\n      END\n";
    Lines names;
    for (int i = 0; i < count; ++i) {
      names.push_back(letterName(i));
      text += "      REAL FUNCTION " + names.back() + "(X)\n      END\n";
    }
    dir.write("MAIN.029", text);
    const auto result = runUnchanged(dir, {"MAIN", "-F"});
    RunShape shape;
    shape.includeFunctions = true;
    shape.functions = names;
    if (count == 500) {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.console, completeConsole(shape));
      EXPECT_EQ(dir.read(kChart),
                fileLines({"Maximum sublevels:  50", " ", " " + field20("MAIN"), " | "}));
    } else {
      Lines lines = scanConsole(shape);
      lines.resize(lines.size() - 3);  // the scanning pass is never reached
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.console,
                stoppedConsole(lines, {"Maximum number of FUNCTION names exceeded"}));
      EXPECT_FALSE(dir.exists(kChart));
    }
  }
}

TEST(BadInputTest, ListingKeepsFiveHundredFilesOfOnePattern) {
  // 501 files match *.029: the first 500 the directory yields are kept, in ascending order;
  // the *.FOR listing follows, and the main program is found there.
  TempDir dir;
  for (int i = 0; i < 501; ++i) dir.write(letterName(i) + ".029", "");
  dir.write("MAIN.FOR", "      PROGRAM MAIN\n      CALL A\n");
  Lines kept;
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".029") && kept.size() < 500) kept.push_back(name);
  }
  std::sort(kept.begin(), kept.end());
  const auto result = runUnchanged(dir, {"MAIN", "-E0F"});
  RunShape shape;
  shape.patterns = "*.029|*.for|" + std::string(18, ' ');
  shape.searched = {"MAIN.029", "MAIN.FOR"};
  shape.echoes = kept;
  shape.echoes.push_back("MAIN.FOR");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole(shape));
  EXPECT_EQ(dir.read(kChart), flatChart({call("A")}));
}

// The same input that stops at a capacity today completes with --unlimited.
TEST(BadInputTest, UnlimitedLiftsTheNameListCapacityAndTheProgramNameLength) {
  for (const std::string program : {"MAIN", "SURVEY_PROGRAM"}) {
    // The main program and its calls: 2100 entries.
    TempDir dir;
    std::string text = "      PROGRAM " + program + "\n";
    Lines entries;
    for (int i = 0; i < 2099; ++i) {
      text += "      CALL " + letterName(i) + "\n";
      entries.push_back(call(letterName(i)));
    }
    const std::string source = program + ".029";
    dir.write(source, text);

    const auto limited = runUnchanged(dir, {program});
    EXPECT_EQ(limited.status, 1) << program;
    RunShape shape;
    shape.searched = shape.echoes = {source};
    if (program == "MAIN") {
      EXPECT_EQ(limited.console,
                stoppedConsole(scanConsole(shape), {"Maximum number of names exceeded"}));
    } else {
      EXPECT_EQ(limited.console, "Program-name wrong\r\n");
    }

    const auto unlimited = runIn(dir.path, {program, "--unlimited"});
    EXPECT_EQ(dir.read(source), text);
    const std::string chart = program + ".TRE";
    EXPECT_EQ(unlimited.status, 0) << program;
    Lines console = scanConsole(shape);
    console.insert(console.end(), {"Capitalizing all names...", "", "Deriving TREE structure", "",
                                   "CALLMAP complete", "Output in files: " + field20(chart)});
    EXPECT_EQ(unlimited.console, consoleLines(console)) << program;
    std::string expected = flatChart(entries);
    if (program != "MAIN") expected.replace(expected.find(" MAIN "), 21, " " + field20(program));
    EXPECT_EQ(dir.read(chart), expected) << program;
  }
}

TEST(BadInputTest, UnlimitedLiftsTheFunctionNameListCapacity) {
  TempDir dir;
  std::string text = "      PROGRAM MAIN\n      END\n";
  Lines names;
  for (int i = 0; i < 501; ++i) {
    names.push_back(letterName(i));
    text += "      REAL FUNCTION " + names.back() + "(X)\n      END\n";
  }
  dir.write("MAIN.029", text);
  const auto result = runUnchanged(dir, {"MAIN", "-F", "--unlimited"});
  RunShape shape;
  shape.includeFunctions = true;
  shape.functions = names;
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole(shape));
  EXPECT_EQ(dir.read(kChart),
            fileLines({"Maximum sublevels:  50", " ", " " + field20("MAIN"), " | "}));
}

TEST(BadInputTest, UnlimitedListingKeepsEveryFile) {
  TempDir dir;
  Lines all;
  for (int i = 0; i < 501; ++i) {
    dir.write(letterName(i) + ".029", "");
    all.push_back(letterName(i) + ".029");
  }
  dir.write("MAIN.FOR", "      PROGRAM MAIN\n      CALL A\n");
  std::sort(all.begin(), all.end());
  const auto result = runUnchanged(dir, {"MAIN", "-E0F", "--unlimited"});
  RunShape shape;
  shape.patterns = "*.029|*.for|" + std::string(18, ' ');
  shape.searched = {"MAIN.029", "MAIN.FOR"};
  shape.echoes = all;
  shape.echoes.push_back("MAIN.FOR");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, completeConsole(shape));
  EXPECT_EQ(dir.read(kChart), flatChart({call("A")}));
}

}  // namespace
}  // namespace callmap
