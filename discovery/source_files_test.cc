/*
 * Checks which files a run lists and in what order, how the program name is put into its forms,
 * and how the main program is searched for among the listed files. The listing tests call
 * readCommandLine and then listSourceFiles, since the patterns come from the parsed options. The
 * search tests mostly make a whole run in a fresh directory and compare its console text exactly.
 * The small builders at the top put that text together from the option report, one line per
 * candidate and an ending, so a change of wording or padding shows up in many tests at once.
 */
#include "discovery/source_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "discovery/main_program_search.h"
#include "discovery/program_name.h"
#include "driver/run_context.h"
#include "driver/run_options.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::PhaseRun;
using testing::runIn;
using testing::TempDir;
using Names = std::vector<std::string>;

const std::string kStopLine = "Program source not found in this directory.";

// The console lines of the command line phase.
std::vector<std::string> reportLines(const std::string& patternList) {
  // The 50 is the depth limit expected when the command line has no -N.
  return {"", "Extensions used: " + patternList, "Maximum sublevels:  50"};
}

std::string searchLine(const std::string& candidate) {
  // Pads the candidate to 20 columns: MAIN.029 has 8 characters and gets 12 blanks. A candidate
  // may have at most 20, because the unsigned subtraction would wrap round for a longer one.
  return "Searching for " + candidate + std::string(20 - candidate.size(), ' ');
}

// The console of the command line phase and the search lines, then `ending`.
std::string searchConsole(const std::string& patternList, const Names& candidates,
                          const std::string& ending) {
  std::vector<std::string> lines = reportLines(patternList);
  for (const std::string& candidate : candidates) lines.push_back(searchLine(candidate));
  lines.push_back(ending);
  lines.push_back("");
  return consoleLines(lines);
}

// The whole console of a run that stops in the search.
std::string stoppedConsole(const std::string& patternList, const Names& candidates) {
  return searchConsole(patternList, candidates, kStopLine);
}

// The console of a run that finds the main program, up to the empty line after "Found.".
std::string foundConsole(const std::string& patternList, const Names& candidates) {
  return searchConsole(patternList, candidates, "Found.");
}

// A pattern list is 30 characters wide, and the three slots take 6 each. A slot that is not
// selected stays blank, so *.for keeps its place at column 7 even when it stands alone.
const std::string kDefaultPatterns = "*.029|" + std::string(24, ' ');
const std::string kForPatterns = "      *.for|" + std::string(18, ' ');
const std::string kAllPatterns = "*.029|*.for|*.q|  " + std::string(12, ' ');

// The order of the letters after -E has no effect: -EFQ0 still lists .029 first, then .FOR, then
// .Q. Patterns match without regard to case, so b.q and A.Q fall into one listing, and Z.TXT,
// which no slot names, is left out.
TEST(SourceFileListTest, GroupsFollowTheSlotOrder) {
  TempDir dir;
  for (const char* name : {"B.FOR", "A.FOR", "X.029", "b.q", "A.Q", "Z.TXT"}) dir.write(name, "");
  struct Case {
    const char* option;
    Names files;
  };
  const Case cases[] = {
      {"-E0F", {"X.029", "A.FOR", "B.FOR"}},
      {"-EFQ0", {"X.029", "A.FOR", "B.FOR", "A.Q", "b.q"}},
      {"-EQ", {"A.Q", "b.q"}},
      {"-E", {}},
  };
  for (const Case& c : cases) {
    RunContext ctx;
    ctx.workDir = dir.path;
    ctx.arguments = {"main", c.option};
    // Has to come before the listing, which takes its patterns from the options filled in here.
    ASSERT_EQ(readCommandLine(ctx), CommandLineRequest::kRun);
    ctx.sources = listSourceFiles(ctx.console, ctx.options, ctx.workDir);
    EXPECT_EQ(ctx.sources.fileNames, c.files) << c.option;
    EXPECT_EQ(ctx.sources.fileNames.size(), c.files.size()) << c.option;
  }
}

// The limit of 500 holds for each listing and not for the sum: 501 files of each extension give 3
// x 500 = 1500 names.
TEST(SourceFileListTest, HoldsThreeFullListings) {
  TempDir dir;
  for (int i = 0; i < 501; ++i) {
    for (const char* extension : {".029", ".FOR", ".Q"}) {
      dir.write("F" + std::to_string(i) + extension, "");
    }
  }
  RunContext ctx;
  ctx.workDir = dir.path;
  ctx.arguments = {"main", "-E0FQ"};
  ASSERT_EQ(readCommandLine(ctx), CommandLineRequest::kRun);
  ctx.sources = listSourceFiles(ctx.console, ctx.options, ctx.workDir);
  ASSERT_EQ(ctx.sources.fileNames.size(), 1500u);
  ASSERT_EQ(ctx.sources.fileNames.size(), 1500u);
  // Indexes 499 and 500 are the two sides of the first boundary, and 1000 is the first name of the
  // third listing. A listing cut too early or too late would shift them.
  EXPECT_TRUE(ctx.sources.fileNames[499].ends_with(".029"));
  EXPECT_TRUE(ctx.sources.fileNames[500].ends_with(".FOR"));
  EXPECT_TRUE(ctx.sources.fileNames[1000].ends_with(".Q"));
}

// The source file list of a run with these arguments in `dir` (phases 1 and 2).
Names listedFiles(const TempDir& dir, const std::vector<std::string>& arguments) {
  RunContext ctx;
  ctx.workDir = dir.path;
  ctx.arguments = arguments;
  // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
  // void.
  EXPECT_EQ(readCommandLine(ctx), CommandLineRequest::kRun);
  ctx.sources = listSourceFiles(ctx.console, ctx.options, ctx.workDir);
  return ctx.sources.fileNames;
}

// Within one listing capitals come before small letters, so inc/C.f precedes inc/a.f. The
// extensions are grouped inside each directory, which is why lib/q.for comes before inc/C.f. The
// file work/M.f must not appear, as no option names its directory.
TEST(SourceFileListTest, DirectoriesAreListedAfterTheCurrentOne) {
  TempDir dir;
  for (const char* name : {"b.f", "A.F", "X.029", "inc/a.f", "inc/C.f", "inc/Y.029", "inc/D.FOR",
                           "lib/Z.f", "lib/q.for", "work/M.f"}) {
    std::filesystem::create_directories((dir.path / name).parent_path());
    dir.write(name, "");
  }
  // An absolute path, to show that the prefix is kept as typed. The first case adds a slash to it,
  // and the names must still hold just one.
  const std::string lib = (dir.path / "lib").string();
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    Names files;
  } cases[] = {
      {"--ext: one listing per extension in each directory, the directories in the order given",
       {"main", "--dir=" + lib + "/", "--ext=f,for", "--dir=inc"},
       {"A.F", "b.f", lib + "/Z.f", lib + "/q.for", "inc/C.f", "inc/a.f", "inc/D.FOR"}},
      {"-E patterns apply in every directory",
       {"main", "-E0F", "--dir=inc"},
       {"X.029", "inc/Y.029", "inc/D.FOR"}},
      {"a directory named again, or the current one, is listed once",
       {"main", "--ext=f", "--dir=inc", "--dir=.", "--dir=inc/", "--dir=" + dir.path.string(),
        "--dir=../" + dir.path.filename().string() + "/inc"},
       {"A.F", "b.f", "inc/C.f", "inc/a.f"}},
  };
  // In the last case three spellings lead to inc and two to the current directory. Each is listed
  // once, and the names carry the spelling that came first, inc.
  for (const Case& c : cases) EXPECT_EQ(listedFiles(dir, c.arguments), c.files) << c.what;

  // From below: a relative DIR is taken from the current directory.
  TempDir below;
  std::filesystem::create_directories(below.path / "src");
  below.write("src/K.f", "");
  // The ./ stays in the listed name, since the directory is not normalized.
  EXPECT_EQ(listedFiles(below, {"main", "--ext=f", "--dir=./src"}), (Names{"./src/K.f"}));
}

// Tries a name that does not exist, a plain file, and a path that goes on with a slash after a
// plain file. The good directory inc before it does not prevent the stop, and the message repeats
// the argument with its trailing slash.
TEST(SourceFileListTest, ADirectoryThatCannotBeListedStops) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "inc");
  dir.write("inc/A.f", "");
  dir.write("notadir", "");
  for (const std::string bad : {"missing", "notadir", "inc/A.f/"}) {
    const auto result = runIn(dir.path, {"main", "--dir=inc", "--ext=f", "--dir=" + bad});
    EXPECT_EQ(result.status, 1) << bad;
    EXPECT_EQ(result.console,
              consoleLines({"", "Extensions used: *.f|" + std::string(26, ' '),
                            "Maximum sublevels:  50", "Cannot list directory " + bad, ""}))
        << bad;
  }
  // The stop comes before a chart file is created.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "MAIN.TRE"));
}

// Two directories of 501 files give 500 + 500 = 1000 names with the limit and 2 x 501 = 1002
// without it.
TEST(SourceFileListTest, UnlimitedListingsAreNotCut) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "more");
  for (int i = 0; i < 501; ++i) {
    dir.write("F" + std::to_string(i) + ".f", "");
    dir.write("more/G" + std::to_string(i) + ".f", "");
  }
  EXPECT_EQ(listedFiles(dir, {"main", "--ext=f", "--dir=more"}).size(), 1000u);
  EXPECT_EQ(listedFiles(dir, {"main", "--ext=f", "--dir=more", "--unlimited"}).size(), 1002u);
}

// Letter case follows -L for the root name, the file stem and the heading, while the source stem
// is in capitals either way. Digits, _ and $ pass unchanged, and -l counts as -L.
TEST(ProgramNameFormsTest, ChartCaseAndSourceStem) {
  struct Case {
    std::vector<std::string> arguments;
    const char* rootName;
    const char* sourceStem;
  };
  const Case cases[] = {
      {{"main"}, "MAIN", "MAIN"},
      {{"Main"}, "MAIN", "MAIN"},
      {{"MAIN", "-L"}, "main", "MAIN"},
      {{"mAin_2$x", "-l"}, "main_2$x", "MAIN_2$X"},
  };
  for (const Case& c : cases) {
    RunContext ctx;
    ctx.arguments = c.arguments;
    ASSERT_EQ(readCommandLine(ctx), CommandLineRequest::kRun);
    const ProgramNames names = programNamesOf(ctx.options);
    const std::string root = c.rootName;
    EXPECT_EQ(names.rootName, root) << c.arguments[0];
    EXPECT_EQ(names.fileStem, root) << c.arguments[0];
    // The heading is filled up to 20 columns: main_2$x has 8 characters and gets 12 blanks.
    EXPECT_EQ(names.chartHeading, root + std::string(20 - root.size(), ' ')) << c.arguments[0];
    EXPECT_EQ(names.sourceStem, c.sourceStem) << c.arguments[0];
  }
}

// Without -E just the .029 slot is selected, so MAIN.FOR is neither listed nor tried as a
// candidate.
TEST(MainProgramSearchTest, DefaultCandidateNotFound) {
  TempDir dir;
  dir.write("MAIN.FOR", "");
  const auto result = runIn(dir.path, {"main"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, stoppedConsole(kDefaultPatterns, {"MAIN.029"}));
}

// A bare -E selects no slot: the pattern list is 30 blanks and there is no candidate to try,
// although MAIN.029 exists.
TEST(MainProgramSearchTest, NothingSelectedWritesNoSearchLine) {
  TempDir dir;
  dir.write("MAIN.029", "");
  const auto result = runIn(dir.path, {"main", "-E"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, stoppedConsole(std::string(30, ' '), {}));
}

TEST(MainProgramSearchTest, OnlyFilesThatListCount) {
  // Named like the candidate, but not a file that is listed: the run stops, and the FIFO is
  // never opened.
  TempDir dir;
  // These three names differ in case alone, so the test needs a file system that tells them apart.
  // On another one mkfifo would fail on the existing name.
  std::filesystem::create_directory(dir.path / "MAIN.FOR");
  // Opening a FIFO for reading blocks until a writer comes, so a search that opened it would hang
  // here instead of failing.
  ASSERT_EQ(::mkfifo((dir.path / "Main.for").c_str(), 0600), 0);
  std::filesystem::create_symlink("gone.for", dir.path / "main.FOR");
  dir.write("MAIN.029", "");  // -EF does not list it
  const auto result = runIn(dir.path, {"main", "-EF"});
  EXPECT_EQ(result.status, 1);
  // The .FOR slot gives two candidates, the extension in capitals and then in small letters. Both
  // lines appear because neither one is found.
  EXPECT_EQ(result.console, stoppedConsole(kForPatterns, {"MAIN.FOR", "MAIN.for"}));
}

// For each name a file exists that a plain open from work could reach. The name with a backslash
// even equals a file of work itself, and it must still not be found. The candidate line is written
// all the same.
TEST(MainProgramSearchTest, NeverLooksOutsideTheDirectory) {
  TempDir dir;
  const std::filesystem::path work = dir.path / "work";
  std::filesystem::create_directories(work / "A");
  dir.write("X.029", "");          // ../X.029 as seen from work
  dir.write("work/A/B.029", "");   // A/B.029
  dir.write("work/A\\B.029", "");  // one file whose name holds a backslash
  for (const std::string name : {"../X", "A/B", "A\\B"}) {
    const auto result = runIn(work, {name});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.console, stoppedConsole(kDefaultPatterns, {name + ".029"})) << name;
  }
  Names left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
    if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
  }
  // The order of a directory walk is unspecified, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Names{"A\\B.029", "B.029", "X.029"}));  // no chart file was opened
}

TEST(MainProgramSearchTest, WithExtANameOutsideTheDirectoryIsNeverLookedFor) {
  // Looked for among the declarations, ../X would name a chart outside the directory.
  TempDir dir;
  const std::filesystem::path work = dir.path / "work";
  std::filesystem::create_directories(work / "A");
  dir.write("work/M.f", "      SUBROUTINE ../X\n      SUBROUTINE A/B\n");
  for (const std::string name : {"../X", "A/B", "A\\B"}) {
    const auto result = runIn(work, {name, "--ext=f"});
    // With --ext a name that is not found normally leads on to the declarations, and M.f declares
    // two of these names. The run must end with the stop line instead.
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.console, stoppedConsole("*.f|" + std::string(26, ' '), {name + ".f"})) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(dir.path),
                          std::filesystem::recursive_directory_iterator()),
            3);  // work, work/A and work/M.f
}

TEST(MainProgramSearchTest, FoundEndsTheSearch) {
  struct Case {
    std::vector<std::string> arguments;
    const char* file;
    std::string patterns;
    Names candidates;
  };
  // The number of candidates shows where the search ended: with -E0FQ the file MAIN.Q is met by
  // the fourth one. The stem of a candidate is in capitals even with -L.
  const Case cases[] = {
      {{"main", "-E0FQ"}, "MAIN.Q", kAllPatterns, {"MAIN.029", "MAIN.FOR", "MAIN.for", "MAIN.Q"}},
      // Without regard to case: main.for is found by the first candidate, MAIN.FOR.
      {{"main", "-EF"}, "main.for", kForPatterns, {"MAIN.FOR"}},
      {{"Main", "-EQ", "-L"}, "Main.q", "            *.q|  " + std::string(12, ' '), {"MAIN.Q"}},
      {{"main"}, "MAIN.029", kDefaultPatterns, {"MAIN.029"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write(c.file, "      PROGRAM MAIN\n      END\n");
    const auto result = runIn(dir.path, c.arguments);
    const std::string expected = foundConsole(c.patterns, c.candidates);
    // Only the beginning is compared, because a run that finds its program goes on and writes
    // more.
    EXPECT_EQ(result.console.substr(0, expected.size()), expected) << c.file;
  }
}

// A candidate joins the stem in capitals with the extension as typed, so --ext=FoR gives the
// single candidate MAIN.FoR, which matches main.FOR.
TEST(MainProgramSearchTest, WithExtOneCandidatePerExtension) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "src");
  dir.write("main.FOR", "      PROGRAM MAIN\n      END\n");
  dir.write("src/Main.F", "      PROGRAM MAIN\n      END\n");
  dir.write("survey_test.f", "      PROGRAM MAIN\n      END\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string patterns;
    Names candidates;
    std::string ending;
  } cases[] = {
      // Compared with the file-name part of src/Main.F, without regard to case.
      {{"Main", "--ext=for77,f", "--dir=src"}, "*.for77|*.f|", {"MAIN.for77", "MAIN.f"}, "Found."},
      {{"main", "--ext=FoR"}, "*.FoR|", {"MAIN.FoR"}, "Found."},
      // Not found: the run goes on, and the program is looked for among the declarations.
      {{"main", "--ext=f77,q"},
       "*.f77|*.q|",
       {"MAIN.f77", "MAIN.q"},
       "Not found; the program is looked for in every file."},
  };
  for (const Case& c : cases) {
    const auto result = runIn(dir.path, c.arguments);
    // Fills the list to 30 columns: *.for77|*.f| has 12 characters and gets 18 blanks.
    const std::string expected = searchConsole(
        c.patterns + std::string(30 - c.patterns.size(), ' '), c.candidates, c.ending);
    EXPECT_EQ(result.console.substr(0, expected.size()), expected) << c.arguments[1];
  }
}

TEST(MainProgramSearchTest, ALongCandidateIsShownAndComparedWhole) {
  TempDir dir;
  const std::string name = "SURVEY_OF_THE_NORTHERN_TRAVERSE";  // 31 characters
  dir.write(name + ".f", "      PROGRAM M\n      END\n");
  PhaseRun run(dir.path, {name, "--unlimited", "--ext=f"});
  // The search looks through this list, so it must be filled first.
  run.ctx.sources = listSourceFiles(run.ctx.console, run.ctx.options, run.ctx.workDir);
  const ProgramNames names = programNamesOf(run.ctx.options);
  EXPECT_EQ(names.chartHeading, name);
  EXPECT_FALSE(run.stops([&] {
    searchMainProgram(run.ctx.console, run.ctx.options, run.ctx.sources, names.sourceStem);
  }));
  // The line is built by hand because searchLine cannot take a candidate of 33 characters. Only
  // the search has run, so no empty line follows "Found.".
  EXPECT_EQ(run.console(), consoleLines(reportLines("*.f|" + std::string(26, ' '))) +
                               "Searching for " + name + ".f\r\nFound.\r\n");
}

}  // namespace
}  // namespace callmap
