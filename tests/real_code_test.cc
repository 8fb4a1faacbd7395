// Whole runs over code as it lies: files of other extensions (--ext), in other directories
// (--dir), and more and longer names than the tables of the historical tool hold (--unlimited).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::completeRunConsole;
using testing::consoleLines;
using testing::fileLines;
using testing::filled;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using testing::writeSourceFile;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// The trailing empty string is the blank line that closes the search block. completeRunConsole
// takes the block as its second argument, so a search that ends differently, such as notFound
// below, can be passed in its place.
Lines found(const std::string& candidate) {
  return {"Searching for " + filled(candidate, 20), "Found.", ""};
}

// The chart of a program: the header, then the tree lines as given (each without its
// leading blank and the CALL marker).
std::string chartOf(const std::string& program, const Lines& tree) {
  // The program name stands in a field of 20 columns, so MAIN is followed by 16 blanks.
  Lines lines = {"Maximum sublevels:  50", " ", " " + filled(program, 20), " | "};
  // Adds one blank in front and four behind, so callers pass the bare branch: "\-A" becomes " \-A"
  // followed by four blanks.
  for (const std::string& line : tree) lines.push_back(" " + line + "    ");
  return fileLines(lines);
}

// The folder holds two programs named MAIN with different calls, A in main.f and OLD in MAIN.FOR,
// so the chart alone tells which file was read.
TEST(RealCodeTest, ExtReplacesTheSelectionOfE) {
  TempDir dir;
  writeSourceFile(dir.path / "main.f", {"      PROGRAM MAIN", "      CALL A", "      END"});
  writeSourceFile(dir.path / "a.f", {"      SUBROUTINE A", "      END"});
  writeSourceFile(dir.path / "MAIN.FOR", {"      PROGRAM MAIN", "      CALL OLD", "      END"});
  // The option stands after the program name in one run and before it in the other; both must give
  // the same console and chart, and --ext must win although -EF is also given.
  for (const Lines& args : {Lines{"main", "-EF", "--ext=f"}, Lines{"--ext=f", "main", "-EF"}}) {
    const auto result = runIn(dir.path, args);
    EXPECT_EQ(result.status, 0) << args.front();
    // The search line names MAIN.f and still finds main.f. Files are echoed in name order, short
    // names padded to 12 columns, and the one file the hint counts is MAIN.FOR.
    EXPECT_EQ(result.console,
              consoleLines(completeRunConsole(
                  "*.f|", found("MAIN.f"), {"a.f         ", "main.f      "}, "MAIN.TRE",
                  {"Hint: --ext leaves out 1 Fortran file in the folders read: *.for|"})))
        << args.front();
    EXPECT_EQ(dir.read("MAIN.TRE"), chartOf("MAIN", {"\\-A"})) << args.front();
  }
  // Run in the same folder as before, where MAIN.TRE still shows A. Reading OLD from it afterwards
  // proves that this run took MAIN.FOR and rewrote the chart.
  const auto historical = runIn(dir.path, {"main", "-EF"});
  EXPECT_EQ(dir.read("MAIN.TRE"), chartOf("MAIN", {"\\-OLD"}));
}

TEST(RealCodeTest, DirectoriesAreReadAfterTheCurrentOne) {
  // The second directory declares A again: refused as ever, its call of Z is lost.
  TempDir dir;
  writeSourceFile(dir.path / "MAIN.FOR",
                  {"      PROGRAM MAIN", "      CALL A", "      CALL B", "      END"});
  writeSourceFile(dir.path / "lib1/A.FOR", {"      SUBROUTINE A", "      CALL C", "      END"});
  writeSourceFile(dir.path / "lib2/B.FOR", {"      SUBROUTINE B", "      END"});
  writeSourceFile(dir.path / "lib2/C.FOR", {"      SUBROUTINE A", "      CALL Z", "      END",
                                            "      SUBROUTINE C", "      END"});
  const std::string lib2 = (dir.path / "lib2").string();  // absolute, with a trailing "/"
  // The second folder is given with a trailing "/", yet the echoes below expect a single slash
  // before the file name.
  const auto result = runIn(dir.path, {"main", "-EF", "--dir=lib1", "--dir=" + lib2 + "/"});
  EXPECT_EQ(result.status, 0);
  // The echoes follow the order of the --dir options. "lib1/A.FOR" is padded to 12 columns, while
  // the absolute paths are longer than that and get no padding. The warning comes after lib2/C.FOR
  // because it arises while that file is read.
  Lines echoes = {"MAIN.FOR    ",
                  "lib1/A.FOR  ",
                  lib2 + "/B.FOR",
                  lib2 + "/C.FOR",
                  "WARNING: Double SUBROUTINE declaration.",
                  "First declaration is used!",
                  "SUBROUTINE: A"};
  // The --fixed-form hint is expected here, where a declaration was warned of; the run over src in
  // MainProgramFoundOnlyInADirectory warns of nothing and expects no hint.
  EXPECT_EQ(
      result.console,
      consoleLines(completeRunConsole(
          "      *.for|", found("MAIN.FOR"), echoes, "MAIN.TRE",
          {"Hint: --fixed-form reads by the standard rules; * comments give most warnings."})));
  // C below A comes from lib1/A.FOR. Z in its place would mean that the later declaration of A had
  // replaced the first.
  EXPECT_EQ(dir.read("MAIN.TRE"), chartOf("MAIN", {"|-A", "| \\-C", "\\-B"}));
}

TEST(RealCodeTest, AReportNamesTheFileWithItsDirectory) {
  TempDir dir;
  writeSourceFile(dir.path / "MAIN.FOR", {"      PROGRAM MAIN", "      END"});
  // The name has 26 letters. Without --fixed-form and --unlimited it ends the run, whereas
  // NamesThatDifferAfterTheTwentiethCharacter has a 27-character name cut under --fixed-form.
  writeSourceFile(dir.path / "lib1/BAD.FOR",
                  {"      SUBROUTINE ABCDEFGHIJKLMNOPQRSTUVWXYZ", "      END"});
  const auto result = runIn(dir.path, {"main", "-EF", "--dir=lib1"});
  EXPECT_EQ(result.status, 1);
  // Spelled out line by line because the run stops while listing files and does not reach the
  // phases that completeRunConsole stands for. The file name appears twice: as an echo of 12
  // columns and in the report, padded to 20.
  const Lines console = {"",
                         "Extensions used: " + filled("      *.for|", 30),
                         "Maximum sublevels:  50",
                         "Searching for " + filled("MAIN.FOR", 20),
                         "Found.",
                         "",
                         "",
                         "Listing all SUBROUTINE calls.",
                         "MAIN.FOR    ",
                         "lib1/BAD.FOR",
                         "NAME TOO LONG",
                         "FILE: lib1/BAD.FOR        ",
                         "LINE#           1:       SUBROUTINE ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                         " ",
                         ""};
  EXPECT_EQ(result.console, consoleLines(console));
}

TEST(RealCodeTest, MainProgramFoundOnlyInADirectory) {
  TempDir dir;
  // The current directory has a source file but not the program's, so the search must go on into
  // src. UTIL.FOR is still echoed first, as the current directory is read before the --dir
  // folders.
  writeSourceFile(dir.path / "UTIL.FOR", {"      SUBROUTINE A", "      END"});
  writeSourceFile(dir.path / "src/MAIN.FOR", {"      PROGRAM MAIN", "      CALL A", "      END"});
  const auto result = runIn(dir.path, {"main", "-EF", "--dir=src"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            consoleLines(completeRunConsole("      *.for|", found("MAIN.FOR"),
                                            {"UTIL.FOR    ", "src/MAIN.FOR"}, "MAIN.TRE")));
  EXPECT_EQ(dir.read("MAIN.TRE"), chartOf("MAIN", {"\\-A"}));

  // Without the directory the search fails, as it always has.
  const auto alone = runIn(dir.path, {"main", "-EF"});
  EXPECT_EQ(alone.status, 1);
  // Both spellings of the extension are tried before the run gives up, and it stops before any
  // file is listed.
  EXPECT_EQ(alone.console,
            consoleLines({"", "Extensions used: " + filled("      *.for|", 30),
                          "Maximum sublevels:  50", "Searching for " + filled("MAIN.FOR", 20),
                          "Searching for " + filled("MAIN.for", 20),
                          "Program source not found in this directory.", ""}));
}

TEST(RealCodeTest, WithExtTheProgramIsLookedForInEveryFile) {
  TempDir dir;
  // The file is named after neither SURVEY nor its declaration's spelling, so looking for SURVEY.f
  // must fail and the program can be found only by reading the sources. The lower-case names also
  // check that the chart shows capitals.
  writeSourceFile(dir.path / "survey_test.f",
                  {"      program survey", "      call init", "      end"});
  writeSourceFile(dir.path / "init.f", {"      subroutine init", "      end"});
  const Lines notFound = {"Searching for " + filled("SURVEY.f", 20),
                          "Not found; the program is looked for in every file.", ""};
  const auto result = runIn(dir.path, {"survey", "--ext=f"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            consoleLines(completeRunConsole("*.f|", notFound, {"init.f      ", "survey_test.f"},
                                            "SURVEY.TRE")));
  EXPECT_EQ(dir.read("SURVEY.TRE"), chartOf("SURVEY", {"\\-INIT"}));

  // A program declared nowhere stops in the tree phase, with its usual message, what the files
  // declare, and without the chart file it created.
  const auto nowhere = runIn(dir.path, {"traverse", "--ext=f"});
  EXPECT_EQ(nowhere.status, 1);
  // The console runs on through the listing and into the tree phase, since only then is it known
  // that no file declares TRAVERSE.
  Lines console = {"",
                   "Extensions used: " + filled("*.f|", 30),
                   "Maximum sublevels:  50",
                   "Searching for " + filled("TRAVERSE.f", 20),
                   "Not found; the program is looked for in every file.",
                   "",
                   "",
                   "Listing all SUBROUTINE calls.",
                   "init.f      ",
                   "survey_test.f",
                   "Capitalizing all names...",
                   "",
                   "Deriving TREE structure",
                   "Program not in list (did you use capitals/lower case?)",
                   "The files declare 1 main program:",
                   "  SURVEY in survey_test.f, line 1",
                   "2 files read from 1 folder.",
                   ""};
  EXPECT_EQ(nowhere.console, consoleLines(console));
  EXPECT_FALSE(dir.exists("TRAVERSE.TRE"));
}

TEST(RealCodeTest, NamesThatDifferAfterTheTwentiethCharacter) {
  // COMPUTE_THE_NORM_OF_ holds 20 characters.
  TempDir dir;
  // Cut to 20 characters, both routines become COMPUTE_THE_NORM_OF_. Each calls a different
  // routine, so the chart shows whether they were kept apart.
  writeSourceFile(
      dir.path / "MAIN.FOR",
      {"      PROGRAM MAIN", "      CALL COMPUTE_THE_NORM_OF_ROWS( A )",
       "      CALL COMPUTE_THE_NORM_OF_COLUMNS( A )", "      END",
       "      SUBROUTINE COMPUTE_THE_NORM_OF_ROWS( A )", "      CALL ROWS", "      END",
       "      SUBROUTINE COMPUTE_THE_NORM_OF_COLUMNS( A )", "      CALL COLUMNS", "      END"});
  const auto cut = runIn(dir.path, {"main", "-EF", "--fixed-form"});
  EXPECT_EQ(cut.status, 0);
  // The two calls merge into one line, and the calls shown below it are those of the first
  // declaration, so COLUMNS is missing.
  EXPECT_EQ(dir.read("MAIN.TRE"), chartOf("MAIN", {"\\-COMPUTE_THE_NORM_OF_", "  \\-ROWS"}));

  const auto whole = runIn(dir.path, {"main", "-EF", "--fixed-form", "--unlimited"});
  EXPECT_EQ(whole.status, 0);
  // Both runs print the same console; the cut names show only in the chart.
  EXPECT_EQ(whole.console, cut.console);
  EXPECT_EQ(dir.read("MAIN.TRE"),
            chartOf("MAIN", {"|-COMPUTE_THE_NORM_OF_ROWS", "| \\-ROWS",
                             "\\-COMPUTE_THE_NORM_OF_COLUMNS", "  \\-COLUMNS"}));
}

// A code base laid out as the reference linear-algebra sources are distributed: the test
// driver DCHKAA with its check routines in testing/lin, the library routines in src, the
// kernels in blas/src; lower-case .f files, each opening with a "*" comment block that
// repeats its declaration, comments marked with "*", continuation lines marked with "$".
// DCHKAA calls DCHK01 to DCHK40; each DCHKnn calls five library routines and ALAERR; each
// library routine DGTnnn calls three kernels, and each kernel calls XERROR. Of the 400 library
// routines, 200 are reached. 2123 names in all.
constexpr int kChecks = 40;
// The 40 checks call five each, so numbers 1 to 200 are reached; 201 to 400 are read and echoed
// but must stay out of the chart.
constexpr int kLibraryRoutines = 400;
constexpr int kKernels = 100;

// Pads with zeros so that name order is number order, which the expected echoes rely on: ("DCHK",
// 7, 2) gives DCHK07, ahead of DCHK10. The number must not have more than the given digits, or the
// unsigned subtraction wraps around.
std::string numbered(const std::string& stem, int n, int digits) {
  std::string number = std::to_string(n);
  return stem + std::string(static_cast<std::size_t>(digits) - number.size(), '0') + number;
}

std::string checkName(int n) {
  return numbered("DCHK", n, 2);
}
std::string libraryName(int n) {
  return numbered("DGT", n, 3);
}
std::string kernelName(int n) {
  return numbered("DKR", n, 3);
}

// The kernels library routine n calls: three different ones.
std::vector<int> kernelsOf(int n) {
  // Results lie in 1 to 100 and come in call order, not sorted: routine 1 gives 2, 39, 73 and
  // routine 63 gives 64, 1, 35. They differ because no two of the offsets 0, 37 and 71 are equal
  // modulo kKernels; check this again when changing that constant.
  return {n % kKernels + 1, (n + 37) % kKernels + 1, (n + 71) % kKernels + 1};
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

// One file of the tree: the comment block, the declaration, the calls, the end.
void writeRoutine(const fs::path& directory, const std::string& name, const std::string& kind,
                  const std::string& arguments, const Lines& calls) {
  // Used twice, in the comment block and as the real statement. If the commented copy were read as
  // code, double declarations would be warned of and the expected console would not match.
  const std::string declaration = kind + " " + name + arguments;
  Lines lines = {"*> \\brief \\b " + name,
                 "*",
                 "*  Definition:",
                 "*  ===========",
                 "*",
                 "*       " + declaration,
                 "*",
                 "*  Purpose",
                 "*  =======",
                 "*",
                 "*> " + name + " is one of the routines of the test tree.",
                 "*",
                 "      " + declaration,
                 "*",
                 "*     .. Scalar Arguments ..",
                 "      INTEGER            INFO, LDA, N",
                 "*     ..",
                 "*     .. Executable Statements ..",
                 "*"};
  // Every second call is split over two lines, with "$" in column 6 as fixed form requires of a
  // continuation. Of a check's six calls, the second, fourth and sixth are split.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (i % 2 == 1) {
      lines.push_back("      CALL " + calls[i] + "( N, A, LDA,");
      lines.push_back("     $            INFO )");
    } else {
      lines.push_back("      CALL " + calls[i] + "( N, A, LDA, INFO )");
    }
  }
  lines.insert(lines.end(), {"      RETURN", "*", "*     End of " + name, "*", "      END"});
  writeSourceFile(directory / (lowerCase(name) + ".f"), lines);
}

TEST(RealCodeTest, ChartsACodeBaseLaidOutInFolders) {
  TempDir tree;
  const fs::path lin = tree.path / "testing" / "lin";
  Lines driverCalls;
  for (int c = 1; c <= kChecks; ++c) driverCalls.push_back(checkName(c));
  writeRoutine(lin, "DCHKAA", "PROGRAM", "", driverCalls);
  for (int c = 1; c <= kChecks; ++c) {
    Lines calls;
    // Check 1 calls routines 1 to 5, check 2 calls 6 to 10, and check 40 calls 196 to 200.
    for (int k = 1; k <= 5; ++k) calls.push_back(libraryName(5 * (c - 1) + k));
    calls.push_back("ALAERR");
    writeRoutine(lin, checkName(c), "SUBROUTINE", "( N, A, LDA, INFO )", calls);
  }
  writeRoutine(lin, "ALAERR", "SUBROUTINE", "( N, A, LDA, INFO )", {});
  for (int n = 1; n <= kLibraryRoutines; ++n) {
    Lines calls;
    for (const int k : kernelsOf(n)) calls.push_back(kernelName(k));
    writeRoutine(tree.path / "src", libraryName(n), "SUBROUTINE", "( N, A, LDA, INFO )", calls);
  }
  for (int k = 1; k <= kKernels; ++k) {
    writeRoutine(tree.path / "blas" / "src", kernelName(k), "SUBROUTINE", "( N, A, LDA, INFO )",
                 {"XERROR"});
  }
  writeRoutine(tree.path / "blas" / "src", "XERROR", "SUBROUTINE", "( N, A, LDA, INFO )", {});

  // Keep --unlimited last: the second run below drops it with pop_back.
  const Lines command = {"dchkaa",          "--fixed-form",         "--ext=f",
                         "--dir=../../src", "--dir=../../blas/src", "--unlimited"};
  const auto result = runIn(lin, command);
  EXPECT_EQ(result.status, 0);

  // The current directory comes first, in name order: digits sort before letters, so dchk40.f
  // precedes dchkaa.f. Then follow src and blas/src, in the order of the options.
  Lines echoes = {"alaerr.f    "};
  for (int c = 1; c <= kChecks; ++c) echoes.push_back(lowerCase(checkName(c)) + ".f    ");
  echoes.push_back("dchkaa.f    ");
  for (int n = 1; n <= kLibraryRoutines; ++n) {
    echoes.push_back("../../src/" + lowerCase(libraryName(n)) + ".f");
  }
  for (int k = 1; k <= kKernels; ++k) {
    echoes.push_back("../../blas/src/" + lowerCase(kernelName(k)) + ".f");
  }
  echoes.push_back("../../blas/src/xerror.f");
  EXPECT_EQ(result.console,
            consoleLines(completeRunConsole("*.f|", found("DCHKAA.f"), echoes, "DCHKAA.TRE")));

  // Every check routine with its library routines, their kernels and XERROR below each.
  Lines chart;
  // Without --prune, shared kernels and XERROR are drawn again wherever they are called. Each
  // check takes 37 lines: its own, five library routines of seven lines each, and ALAERR, 1480 in
  // all.
  for (int c = 1; c <= kChecks; ++c) {
    const bool lastCheck = c == kChecks;
    chart.push_back((lastCheck ? "\\-" : "|-") + checkName(c));
    // Below the last check the column of its branch stays blank; below the others the vertical
    // line runs on to the next check.
    const std::string level1 = lastCheck ? "  " : "| ";
    for (int k = 1; k <= 5; ++k) {
      const int n = 5 * (c - 1) + k;
      // A library routine is never the last branch, because ALAERR is called after all five.
      chart.push_back(level1 + "|-" + libraryName(n));
      const std::vector<int> kernels = kernelsOf(n);
      for (std::size_t j = 0; j < kernels.size(); ++j) {
        const bool lastKernel = j + 1 == kernels.size();
        chart.push_back(level1 + "| " + (lastKernel ? "\\-" : "|-") + kernelName(kernels[j]));
        chart.push_back(level1 + "| " + (lastKernel ? "  " : "| ") + "\\-XERROR");
      }
    }
    chart.push_back(level1 + "\\-ALAERR");
  }
  EXPECT_EQ(tree.read("testing/lin/DCHKAA.TRE"), chartOf("DCHKAA", chart));

  // The same command without --unlimited meets the capacity of the historical tool: testing/lin
  // and src hold 1922 names, each kernel two, so the declaration of the 40th is the 2001st.
  Lines limited = command;
  limited.pop_back();
  const auto stopped = runIn(lin, limited);
  EXPECT_EQ(stopped.status, 1);
  // A name is counted for each declaration and each call. testing/lin gives 41 + 40 * 7 + 1 = 322
  // and src 400 * 4 = 1600; with 39 kernels of two names each that makes 2000. The file's echo
  // precedes its reading, so dkr040.f is the last one shown.
  Lines console = completeRunConsole("*.f|", found("DCHKAA.f"), echoes, "DCHKAA.TRE");
  const auto last = std::find(console.begin(), console.end(), "../../blas/src/dkr040.f");
  // Must stop the test here if the echo is missing, since last + 1 below would step past the end.
  ASSERT_NE(last, console.end());
  console.erase(last + 1, console.end());
  console.insert(console.end(),
                 {"Maximum number of names exceeded", "Hint: --unlimited lifts this limit.", ""});
  EXPECT_EQ(stopped.console, consoleLines(console));
}

}  // namespace
}  // namespace callmap
