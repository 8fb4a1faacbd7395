// Whole runs over a code base found by walking its tree (--src), held against the --dir command
// line that names the same folders, and the console of first contact: what a run says when the
// program is missed, when an option helps, and with --quiet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::completeRunConsole;
using testing::consoleLines;
using testing::filled;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using testing::writeSourceFile;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kAllExtensions = "*.f|*.for|*.ftn|*.f77|*.fpp|*.f90|*.f95|*.f03|*.f08|*.f18|";
const std::string kAllExtensionsOption = "--ext=f,for,ftn,f77,fpp,f90,f95,f03,f08,f18";

// A tree laid out like the reference linear-algebra library: the driver and its own copies of
// XERBLA and ILAENV in TESTING/LIN, the library in SRC (one file .F, one .f90), the kernels in
// BLAS/SRC with another XERBLA; a hidden folder and a link to SRC that would double every
// routine if they were read, and a folder that cannot be listed. Each file opens with a "*"
// comment block that repeats its declaration, as the library's files do.
struct LibraryTree {
  LibraryTree() {
    const fs::path top = dir.path / "lib";
    auto routine = [&](const fs::path& file, const std::string& head, const Lines& calls) {
      Lines lines = {"*  Definition:", "*       " + head, "*", "      " + head};
      for (const std::string& call : calls) lines.push_back("      CALL " + call);
      lines.push_back("      END");
      writeSourceFile(top / file, lines);
    };
    routine("TESTING/LIN/dchkaa.f", "PROGRAM DCHKAA", {"ILAENV", "DCHKGE"});
    routine("TESTING/LIN/dchkge.f", "SUBROUTINE DCHKGE", {"DGETRF", "DLATMS", "XERBLA"});
    routine("TESTING/LIN/xerbla.f", "SUBROUTINE XERBLA", {"LERRPT"});
    routine("TESTING/LIN/ilaenv.f", "SUBROUTINE ILAENV", {});
    routine("TESTING/MATGEN/dlatms.f", "SUBROUTINE DLATMS", {"DLARND"});
    routine("SRC/dgetrf.f", "SUBROUTINE DGETRF", {"DGETF2", "DGEMM", "XERBLA"});
    routine("SRC/dgetf2.F", "SUBROUTINE DGETF2", {"DLASWP", "XERBLA"});
    writeSourceFile(top / "SRC/dlaswp.f90",
                    {"subroutine dlaswp(n)", "  integer :: n", "  call xerbla('DLASWP', n)",
                     "end subroutine dlaswp"});
    routine("SRC/ilaenv.f", "SUBROUTINE ILAENV", {"IEEECK"});
    routine("BLAS/SRC/dgemm.f", "SUBROUTINE DGEMM", {"XERBLA"});
    routine("BLAS/SRC/xerbla.f", "SUBROUTINE XERBLA", {"XSTOP"});
    writeSourceFile(top / "README", {"Not a source."});
    routine(".git/dgetrf.f", "SUBROUTINE DGETRF", {"HIDDEN"});
    routine("locked/dgemm.f", "SUBROUTINE DGEMM", {"LOCKED"});
    fs::create_directory_symlink("SRC", top / "link");
    fs::permissions(top / "locked", fs::perms::none);
  }
  ~LibraryTree() { fs::permissions(dir.path / "lib/locked", fs::perms::owner_all); }

  TempDir dir;
};

Lines doubled(const std::string& name) {
  return {"WARNING: Double SUBROUTINE declaration.", "First declaration is used!",
          "SUBROUTINE: " + name};
}

TEST(SourceTreeTest, FromTheTopTheTreeIsReadAsTheDirectoriesOfItsFolders) {
  LibraryTree tree;
  const fs::path top = tree.dir.path / "lib";
  const auto walked = runIn(top, {"dchkaa", "--src=.", "--prune"});
  EXPECT_EQ(walked.status, 0);
  Lines echoes = {"./BLAS/SRC/dgemm.f", "./BLAS/SRC/xerbla.f", "./SRC/dgetf2.F",
                  "./SRC/dgetrf.f",     "./SRC/ilaenv.f",      "./SRC/dlaswp.f90"};
  echoes.insert(echoes.end(),
                {"./TESTING/LIN/dchkaa.f", "./TESTING/LIN/dchkge.f", "./TESTING/LIN/ilaenv.f"});
  const Lines ilaenv = doubled("ILAENV");
  echoes.insert(echoes.end(), ilaenv.begin(), ilaenv.end());
  echoes.push_back("./TESTING/LIN/xerbla.f");
  const Lines xerbla = doubled("XERBLA");
  echoes.insert(echoes.end(), xerbla.begin(), xerbla.end());
  echoes.push_back("./TESTING/MATGEN/dlatms.f");
  Lines search = {"WARNING: Cannot list directory ./locked; passed over.",
                  "Searching for DCHKAA in 11 files", "Found.", ""};
  EXPECT_EQ(walked.console,
            consoleLines(completeRunConsole(kAllExtensions, search, echoes, "DCHKAA.TRE")));
  const std::string chart = tree.dir.read("lib/DCHKAA.TRE");

  // Folders in name order, depth first, each with its files; the hidden folder, the link and
  // the locked folder left out.
  const auto listed =
      runIn(top, {"dchkaa", "--fixed-form", "--unlimited", kAllExtensionsOption, "--dir=./BLAS",
                  "--dir=./BLAS/SRC", "--dir=./SRC", "--dir=./TESTING", "--dir=./TESTING/LIN",
                  "--dir=./TESTING/MATGEN", "--prune"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(tree.dir.read("lib/DCHKAA.TRE"), chart);
  EXPECT_EQ(chart,
            testing::fileLines(
                {"Maximum sublevels:  50", " ", " DCHKAA              ", " | ", " |-ILAENV    ",
                 " | \\-IEEECK    ", " \\-DCHKGE    ", "   |-DGETRF    ", "   | |-DGETF2    ",
                 "   | | |-DLASWP    ", "   | | | \\-XERBLA    ", "   | | |   \\-XSTOP    ",
                 "   | | \\-XERBLA     [see 11]", "   | |-DGEMM    ",
                 "   | | \\-XERBLA     [see 11]", "   | \\-XERBLA     [see 11]", "   |-DLATMS    ",
                 "   | \\-DLARND    ", "   \\-XERBLA     [see 11]"}));
}

TEST(SourceTreeTest, FromASubfolderTheCurrentDirectoryComesFirst) {
  LibraryTree tree;
  const fs::path lin = tree.dir.path / "lib/TESTING/LIN";
  const auto walked = runIn(lin, {"dchkaa", "--src=../..", "--prune"});
  EXPECT_EQ(walked.status, 0);
  Lines echoes = {"dchkaa.f    ", "dchkge.f    ",           "ilaenv.f    ",
                  "xerbla.f    ", "../../BLAS/SRC/dgemm.f", "../../BLAS/SRC/xerbla.f"};
  const Lines xerbla = doubled("XERBLA");
  echoes.insert(echoes.end(), xerbla.begin(), xerbla.end());
  echoes.insert(echoes.end(), {"../../SRC/dgetf2.F", "../../SRC/dgetrf.f", "../../SRC/ilaenv.f"});
  const Lines ilaenv = doubled("ILAENV");
  echoes.insert(echoes.end(), ilaenv.begin(), ilaenv.end());
  echoes.insert(echoes.end(), {"../../SRC/dlaswp.f90", "../../TESTING/MATGEN/dlatms.f"});
  Lines search = {"WARNING: Cannot list directory ../../locked; passed over.",
                  "Searching for DCHKAA in 11 files", "Found.", ""};
  EXPECT_EQ(walked.console,
            consoleLines(completeRunConsole(kAllExtensions, search, echoes, "DCHKAA.TRE")));
  const std::string chart = tree.dir.read("lib/TESTING/LIN/DCHKAA.TRE");

  // The local XERBLA and ILAENV come first, so theirs are the calls shown.
  const auto listed =
      runIn(lin, {"dchkaa", "--fixed-form", "--unlimited", kAllExtensionsOption, "--dir=../..",
                  "--dir=../../BLAS", "--dir=../../BLAS/SRC", "--dir=../../SRC",
                  "--dir=../../TESTING", "--dir=../../TESTING/MATGEN", "--prune"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(tree.dir.read("lib/TESTING/LIN/DCHKAA.TRE"), chart);
  EXPECT_EQ(chart, testing::fileLines(
                       {"Maximum sublevels:  50", " ", " DCHKAA              ", " | ",
                        " |-ILAENV    ", " \\-DCHKGE    ", "   |-DGETRF    ", "   | |-DGETF2    ",
                        "   | | |-DLASWP    ", "   | | | \\-XERBLA    ", "   | | |   \\-LERRPT    ",
                        "   | | \\-XERBLA     [see 10]", "   | |-DGEMM    ",
                        "   | | \\-XERBLA     [see 10]", "   | \\-XERBLA     [see 10]",
                        "   |-DLATMS    ", "   | \\-DLARND    ", "   \\-XERBLA     [see 10]"}));
}

TEST(SourceTreeTest, ATreeThatCannotBeListedStopsTheRun) {
  TempDir dir;
  writeSourceFile(dir.path / "main.f", {"      PROGRAM MAIN", "      END"});
  writeSourceFile(dir.path / "locked/a.f", {"      SUBROUTINE A", "      END"});
  fs::permissions(dir.path / "locked", fs::perms::none);
  const Lines report = {"", "Extensions used: " + kAllExtensions, "Maximum sublevels:  50"};
  for (const std::string tree : {"missing", "main.f", "locked"}) {
    const auto result = runIn(dir.path, {"main", "--src=" + tree});
    EXPECT_EQ(result.status, 1) << tree;
    Lines console = report;
    console.insert(console.end(), {"Cannot list directory " + tree, ""});
    EXPECT_EQ(result.console, consoleLines(console)) << tree;
  }
  fs::permissions(dir.path / "locked", fs::perms::owner_all);
  EXPECT_FALSE(dir.exists("MAIN.TRE"));
}

TEST(SourceTreeTest, TreesAndDirectoriesInTheOrderGivenEachFolderOnce) {
  // The current directory lies in no tree and is named by nothing: it is not read. A folder
  // reached again, by a second tree or a --dir, is not read again.
  TempDir dir;
  writeSourceFile(dir.path / "work/MAIN.f", {"      PROGRAM MAIN", "      CALL A", "      END"});
  writeSourceFile(dir.path / "lib/a.f", {"      SUBROUTINE A", "      CALL B", "      END"});
  writeSourceFile(dir.path / "lib/sub/b.f", {"      SUBROUTINE B", "      END"});
  writeSourceFile(dir.path / "other/main.f", {"      PROGRAM MAIN", "      CALL C", "      END"});
  const auto result = runIn(dir.path / "work", {"main", "--dir=../other", "--src=../lib/sub",
                                                "--src=../lib", "--dir=../lib"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            consoleLines(completeRunConsole(
                kAllExtensions, {"Searching for MAIN in 3 files", "Found.", ""},
                {"../other/main.f", "../lib/sub/b.f", "../lib/a.f  "}, "MAIN.TRE")));
  const std::string chart = dir.read("work/MAIN.TRE");
  EXPECT_EQ(chart, testing::fileLines({"Maximum sublevels:  50", " ", " MAIN                ",
                                       " | ", " \\-C    "}));

  // Without the current directory's own MAIN.f, the program is declared nowhere.
  const auto echoed = runIn(dir.path / "work", {"main", "--src=../lib/sub", "--src=../lib"});
  EXPECT_EQ(echoed.status, 1);
  EXPECT_EQ(echoed.console,
            consoleLines({"", "Extensions used: " + kAllExtensions, "Maximum sublevels:  50",
                          "Searching for MAIN in 2 files",
                          "Not found; the program is looked for in every file.", "", "",
                          "Listing all SUBROUTINE calls.", "../lib/sub/b.f", "../lib/a.f  ",
                          "Capitalizing all names...", "", "Deriving TREE structure",
                          "Program not in list (did you use capitals/lower case?)",
                          "No file declares a PROGRAM.", "2 files read from 2 folders.", ""}));
  // The chart of the first run is older than this one, so it keeps its bytes.
  EXPECT_EQ(dir.read("work/MAIN.TRE"), chart);
}

// Names found in a tree may hold any byte but '/': a line feed or an escape sequence in a file's
// or a folder's name is shown with each control byte as '?', so that it neither breaks the
// console's lines nor reaches the terminal. The file is read by its real name.
TEST(SourceTreeTest, ControlBytesOfNamesFoundInATreeAreShownAsQuestionMarks) {
  TempDir dir;
  writeSourceFile(dir.path / "a\x1b[2J\nb.f", {"      PROGRAM OTHER", "      END"});
  writeSourceFile(dir.path / "l\tocked/c.f", {"      SUBROUTINE C", "      END"});
  fs::permissions(dir.path / "l\tocked", fs::perms::none);
  const auto result = runIn(dir.path, {"main", "--src=."});
  fs::permissions(dir.path / "l\tocked", fs::perms::owner_all);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.console,
      consoleLines(
          {"", "Extensions used: " + kAllExtensions, "Maximum sublevels:  50",
           "WARNING: Cannot list directory ./l?ocked; passed over.", "Searching for MAIN in 1 file",
           "Not found; the program is looked for in every file.", "", "",
           "Listing all SUBROUTINE calls.", "a?[2J?b.f   ", "Capitalizing all names...", "",
           "Deriving TREE structure", "Program not in list (did you use capitals/lower case?)",
           "The files declare 1 main program:", "  OTHER in a?[2J?b.f, line 1",
           "1 file read from 1 folder.", ""}));
}

}  // namespace
}  // namespace callmap
