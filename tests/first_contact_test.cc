// The console of first contact, case by case, in whole bytes: what a run with a long option
// says when its program is missed, the hints that say what would have helped, and --quiet.
// Without a long option every byte stays the historical one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::filled;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using testing::writeWorkedExample;
using Lines = std::vector<std::string>;

// Programs P01 to P12, one per file, none of them the one asked for; and SUB.
void writeTwelvePrograms(const TempDir& dir) {
  for (int k = 1; k <= 12; ++k) {
    const std::string name = (k < 10 ? "P0" : "P") + std::to_string(k);
    dir.write("p" + std::to_string(100 + k) + ".f",
              sourceText({"* " + name, "      PROGRAM " + name, "      END"}));
  }
  // The thirteenth file: it raises the count of files read to 13 while the count of main programs
  // stays at 12.
  dir.write("sub.f", sourceText({"      SUBROUTINE SUB", "      END"}));
}

// MAIN calls A; A is declared twice, the second time as the "*" comment block of its file
// would, read by the historical rules.
void writeStarComments(const TempDir& dir) {
  dir.write("main.f", sourceText({"      PROGRAM MAIN", "      CALL A", "      END"}));
  // The historical rules read the "*" line as a declaration too, so the real one below it becomes
  // the second and draws the warning. Under --fixed-form the first line is a mere comment.
  dir.write("a.f",
            sourceText({"*      SUBROUTINE A", "      SUBROUTINE A", "      CALL B", "      END"}));
}

const std::string kNotInList = "Program not in list (did you use capitals/lower case?)";

// The console of a run with --ext whose program has no file of its own, up to the listing heading.
// The caller adds the file echoes and what follows. The pattern list fills 30 columns and the
// candidate 20; the candidate joins the capitalized program name to the extension as given, as in
// MAIN.f.
Lines extReport(const std::string& patterns, const std::string& candidate) {
  return {"",
          "Extensions used: " + filled(patterns, 30),
          "Maximum sublevels:  50",
          "Searching for " + filled(candidate, 20),
          "Not found; the program is looked for in every file.",
          "",
          "",
          "Listing all SUBROUTINE calls."};
}

// Joins the parts in the given order, so a row can mix shared blocks with lines of its own.
Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(FirstContactTest, ConsoleOfEachCase) {
  // Thirteen echoes in name order, each padded to 12 columns.
  const Lines twelveEchoes = {"p101.f      ", "p102.f      ", "p103.f      ", "p104.f      ",
                              "p105.f      ", "p106.f      ", "p107.f      ", "p108.f      ",
                              "p109.f      ", "p110.f      ", "p111.f      ", "p112.f      ",
                              "sub.f       "};
  const Lines treeHeading = {"Capitalizing all names...", "", "Deriving TREE structure"};
  // Starts with the blank line that --quiet leaves out, which is why the quiet rows spell out
  // their completion lines instead of using this block.
  const Lines completion = {"", "CALLMAP complete", "Output in files: " + filled("MAIN.TRE", 20)};
  // Printed while a.f is read, so in the full console it stands between the echoes of a.f and
  // main.f.
  const Lines duplicateA = {"WARNING: Double SUBROUTINE declaration.", "First declaration is used!",
                            "SUBROUTINE: A"};
  // Expected after the tree heading and before the completion lines, and only when the historical
  // rules were used and gave a warning.
  const std::string fixedFormHint =
      "Hint: --fixed-form reads by the standard rules; * comments give most warnings.";
  struct Case {
    std::string what;
    // Fills the empty directory before the run; a row passes either one of the writers above or a
    // lambda of its own.
    std::function<void(const TempDir&)> files;
    Lines args;
    int status;
    Lines console;
    // For a missed program this tells the two behaviours apart: with a long option a new chart
    // does not stay behind, without one the empty file does. It says nothing about the contents.
    bool chartLeft;  // whether MAIN.TRE (or the chart asked for) is there afterwards
  } cases[] = {
      {"a missed program: the first ten programs declared, how many more, files and folders",
       writeTwelvePrograms,
       {"main", "--ext=f"},
       1,
       concat({extReport("*.f|", "MAIN.f"),
               twelveEchoes,
               treeHeading,
               {kNotInList, "The files declare 12 main programs:", "  P01 in p101.f, line 2",
                "  P02 in p102.f, line 2", "  P03 in p103.f, line 2", "  P04 in p104.f, line 2",
                "  P05 in p105.f, line 2", "  P06 in p106.f, line 2", "  P07 in p107.f, line 2",
                "  P08 in p108.f, line 2", "  P09 in p109.f, line 2", "  P10 in p110.f, line 2",
                "  and 2 more", "13 files read from 1 folder.", ""}}),
       false},
      {"the same with --quiet: the stop and what follows it only",
       writeTwelvePrograms,
       {"main", "--ext=f", "--quiet", "-L"},
       1,
       {kNotInList, "The files declare 12 main programs:", "  p01 in p101.f, line 2",
        "  p02 in p102.f, line 2", "  p03 in p103.f, line 2", "  p04 in p104.f, line 2",
        "  p05 in p105.f, line 2", "  p06 in p106.f, line 2", "  p07 in p107.f, line 2",
        "  p08 in p108.f, line 2", "  p09 in p109.f, line 2", "  p10 in p110.f, line 2",
        "  and 2 more", "13 files read from 1 folder."},
       false},
      {"no file declares a program",
       [](const TempDir& dir) {
         // A single file also checks the singular wording, "1 file read from 1 folder."
         dir.write("sub.f", sourceText({"      SUBROUTINE SUB", "      END"}));
       },
       {"main", "--ext=f"},
       1,
       concat({extReport("*.f|", "MAIN.f"),
               {"sub.f       "},
               treeHeading,
               {kNotInList, "No file declares a PROGRAM.", "1 file read from 1 folder.", ""}}),
       false},
      {"a missed program without a long option: as ever, and the empty chart stays",
       [](const TempDir& dir) {
         // The file name matches, so the console says "Found.", but the program declared inside is
         // OTHER. Without a long option the stop ends there, with no list of declared programs and
         // no file count.
         dir.write("MAIN.FOR", sourceText({"      PROGRAM OTHER", "      END"}));
       },
       {"main", "-EF"},
       1,
       {"", "Extensions used:       *.for|" + std::string(18, ' '), "Maximum sublevels:  50",
        "Searching for " + filled("MAIN.FOR", 20), "Found.", "", "",
        "Listing all SUBROUTINE calls.", "MAIN.FOR    ", "Capitalizing all names...", "",
        "Deriving TREE structure", kNotInList, ""},
       true},
      {"an old chart keeps its bytes",
       [](const TempDir& dir) {
         dir.write("sub.f", sourceText({"      SUBROUTINE SUB", "      END"}));
         dir.write("MAIN.TRE", "old chart\r\n");
       },
       {"main", "--ext=f", "--quiet"},
       1,
       {kNotInList, "No file declares a PROGRAM.", "1 file read from 1 folder."},
       true},
      {"warnings from the historical rules with --ext: the --fixed-form hint",
       writeStarComments,
       {"main", "--ext=f"},
       0,
       concat({{"", "Extensions used: " + filled("*.f|", 30), "Maximum sublevels:  50",
                "Searching for " + filled("MAIN.f", 20), "Found.", "", "",
                "Listing all SUBROUTINE calls.", "a.f         "},
               duplicateA,
               {"main.f      "},
               treeHeading,
               {fixedFormHint},
               completion}),
       true},
      {"the same with --quiet: the warning, the hint and the completion lines",
       writeStarComments,
       {"main", "--ext=f", "--quiet"},
       0,
       concat({duplicateA,
               {fixedFormHint, "CALLMAP complete", "Output in files: " + filled("MAIN.TRE", 20)}}),
       true},
      {"with --fixed-form the warning is gone and so is the hint",
       writeStarComments,
       {"main", "--ext=f", "--fixed-form", "--quiet", "--dot"},
       0,
       {"CALLMAP complete", "Output in files: " + filled("MAIN.TRE", 20),
        testing::laterOutputLine("MAIN.DOT")},
       true},
      {"Fortran files that --ext leaves out, counted by extension",
       [](const TempDir& dir) {
         // Three files count as left out: a.f90, b.F90 and c.f77. The two spellings of f90 share
         // one pattern, and d.txt is not counted.
         dir.write("main.f", sourceText({"      PROGRAM MAIN", "      END"}));
         dir.write("a.f90", "subroutine a\nend\n");
         dir.write("b.F90", "subroutine b\nend\n");
         dir.write("c.f77", sourceText({"      SUBROUTINE C", "      END"}));
         dir.write("d.txt", "not Fortran\n");
       },
       {"main", "--ext=f", "--quiet"},
       0,
       {"Hint: --ext leaves out 3 Fortran files in the folders read: *.f77|*.f90|",
        "CALLMAP complete", "Output in files: " + filled("MAIN.TRE", 20)},
       true},
      {"a statement error: its report lines stay with --quiet",
       [](const TempDir& dir) {
         dir.write("main.f", sourceText({"      PROGRAM MAIN", "      SUBROUTINE", "      END"}));
       },
       {"main", "--ext=f", "--quiet"},
       1,
       {"NAME TOO LONG", "FILE: " + filled("main.f", 20), "LINE#           2:       SUBROUTINE",
        " ", ""},
       true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.files(dir);
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, c.status) << c.what;
    // Compares the whole console, so an extra line or a missing blank one fails the row as surely
    // as wrong text.
    EXPECT_EQ(result.console, consoleLines(c.console)) << c.what;
    EXPECT_EQ(dir.exists("MAIN.TRE"), c.chartLeft) << c.what;
  }
}

// The table above checks only that an old chart still exists; here its bytes are compared, and
// without --quiet.
TEST(FirstContactTest, OldChartKeepsItsBytesWhenTheProgramIsMissed) {
  TempDir dir;
  dir.write("sub.f", sourceText({"      SUBROUTINE SUB", "      END"}));
  dir.write("MAIN.TRE", "old chart\r\n");
  const auto result = runIn(dir.path, {"main", "--ext=f"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.read("MAIN.TRE"), "old chart\r\n");
}

TEST(FirstContactTest, ListingCutAt500FilesSaysSo) {
  TempDir dir;
  dir.write("main.f", sourceText({"      PROGRAM MAIN", "      END"}));
  // With main.f this makes 501 files, one more than the limit of 500. The names s1000.f to s1499.f
  // sort after main.f, and being empty they bring no declarations or warnings.
  for (int k = 0; k < 500; ++k) dir.write("s" + std::to_string(1000 + k) + ".f", "");
  const Lines complete = {
      "Hint: listing *.f in . was cut at 500 files; --unlimited reads them all.",
      "CALLMAP complete", "Output in files: " + filled("MAIN.TRE", 20)};
  const auto cut = runIn(dir.path, {"main", "--ext=f", "--quiet"});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.console, consoleLines(complete));
  const auto all = runIn(dir.path, {"main", "--ext=f", "--quiet", "--unlimited"});
  // Leaves out the first expected line, the hint, so --unlimited must remove that line and change
  // nothing else.
  EXPECT_EQ(all.console, consoleLines({complete.begin() + 1, complete.end()}));
}

// Combines --quiet with options that have output of their own. The function and call listings of
// -F must vanish, while the line naming MAIN.DOT stays, as it belongs to the completion lines.
TEST(FirstContactTest, QuietSilencesTheLinesOfEveryOption) {
  TempDir dir;
  writeWorkedExample(dir, true);
  const auto result = runIn(dir.path, {"main", "-EF", "-F", "--quiet", "--prune", "--dot"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            consoleLines({"CALLMAP complete", "Output in files: " + filled("MAIN.TRE", 20),
                          testing::laterOutputLine("MAIN.DOT")}));
}

}  // namespace
}  // namespace callmap
