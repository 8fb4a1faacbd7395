// Whole runs of the tool in temporary directories: console bytes, chart bytes, exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::fileLines;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using testing::writeWorkedExample;
using Lines = std::vector<std::string>;

// Pads an eight-character file name to the 20 columns the console gives it: "MAIN.TRE" and
// "MAIN.FOR" have 8 characters, and 8 + 12 = 20. A name of another length needs other padding.
const std::string b12(12, ' ');

// The name is passed in lower case and without -L, so the run itself has to turn it into capitals
// for the chart to land in MAIN.TRE.
TEST(EndToEndTest, WorkedExample) {
  TempDir dir;
  writeWorkedExample(dir);
  const auto result = runIn(dir.path, {"main", "-EF"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, consoleLines(testing::workedExampleConsole("Capitalizing all names...",
                                                                       "MAIN.TRE" + b12)));
  // The prefix encodes the tree: "|-" marks a call with later siblings, "\-" the last one, and a
  // bar is carried down only while an ancestor has siblings to come. LOG appears twice, under STEP
  // and directly under WORK. The root name is padded to 20 columns and a subroutine name is
  // followed by four blanks, so trailing blanks count in this comparison.
  EXPECT_EQ(dir.read("MAIN.TRE"),
            fileLines({"Maximum sublevels:  50", " ", " MAIN" + std::string(16, ' '), " | ",
                       " |-INIT    ", " |-WORK    ", " | |-STEP    ", " | | \\-LOG    ",
                       " | \\-LOG    ", " \\-DONE    "}));
}

// The same sources are charted once per option, with the program name spelled MAIN, Main or main;
// each spelling must lead to MAIN.TRE.
TEST(EndToEndTest, WorkedExampleVariants) {
  const std::string main16 = std::string(16, ' ');
  struct Case {
    const char* what;
    // -N counts levels below the main program's own calls. With -N1, WORK's calls STEP and LOG
    // stay while the LOG under STEP goes; with -N0, only INIT, WORK and DONE stay. The number is
    // right-aligned in the heading, so 1 and 0 take one more blank than 50.
    Lines args;
    std::string chartName;
    // Chart lines without their line ends. In the code page 437 row the last literal is split
    // before DONE because a hex escape takes in every hex digit that follows, and D is one;
    // joined, it would no longer mean the byte C4 followed by the name.
    Lines chart;
  } cases[] = {
      {"-R: code page 437 lines",
       {"MAIN", "-R", "-EF"},
       "MAIN.TRE",
       {"Maximum sublevels:  50", " ", " MAIN" + main16, " \xB3 ", " \xC3\xC4INIT    ",
        " \xC3\xC4WORK    ", " \xB3 \xC3\xC4STEP    ", " \xB3 \xB3 \xC0\xC4LOG    ",
        " \xB3 \xC0\xC4LOG    ",
        " \xC0\xC4"
        "DONE    "}},
      {"-S: spacing lines",
       {"Main", "-EF", "-S"},
       "MAIN.TRE",
       {"Maximum sublevels:  50", " ", " MAIN" + main16, " | ", " |-INIT    ", " |-WORK    ",
        " | |-STEP    ", " | | \\-LOG    ", " | | ", " | \\-LOG    ", " | ", " \\-DONE    "}},
      {"-N1: one level below the main program's calls",
       {"main", "-EF", "-N1"},
       "MAIN.TRE",
       {"Maximum sublevels:   1", " ", " MAIN" + main16, " | ", " |-INIT    ", " |-WORK    ",
        " | |-STEP    ", " | \\-LOG    ", " \\-DONE    "}},
      {"-N0: the main program's calls only",
       {"main", "-EF", "-N0"},
       "MAIN.TRE",
       {"Maximum sublevels:   0", " ", " MAIN" + main16, " | ", " |-INIT    ", " |-WORK    ",
        " \\-DONE    "}},
  };
  // A fresh directory per case keeps a chart left by one set of options from satisfying the next
  // comparison, since the cases share one chart name.
  for (const Case& c : cases) {
    TempDir dir;
    writeWorkedExample(dir);
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(dir.read(c.chartName), fileLines(c.chart)) << c.what;
  }
}

// With -L the lower case reaches the chart's file name as well as the names inside it, while the
// extension stays TRE.
TEST(EndToEndTest, LowerCase) {
  TempDir dir;
  writeWorkedExample(dir);
  const auto result = runIn(dir.path, {"MAIN", "-L", "-EF"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, consoleLines(testing::workedExampleConsole(
                                "Decapatalizing all names...", "main.TRE" + b12)));
  // This needs a file system that tells case apart; elsewhere main.TRE would answer to the capital
  // name too.
  EXPECT_FALSE(dir.exists("MAIN.TRE"));
  EXPECT_EQ(dir.read("main.TRE"),
            fileLines({"Maximum sublevels:  50", " ", " main" + std::string(16, ' '), " | ",
                       " |-init    ", " |-work    ", " | |-step    ", " | | \\-log    ",
                       " | \\-log    ", " \\-done    "}));
}

TEST(EndToEndTest, FunctionReferences) {
  TempDir dir;
  dir.write("MAIN.FOR", sourceText({"      PROGRAM MAIN", "      X = AREA(2.0)", "      CALL WORK",
                                    "      END"}));
  // AREA and SQR are assigned inside their own bodies, which is how Fortran returns a function's
  // value. Those assignments must not count as references: the chart below shows no AREA under
  // AREA and no SQR under SQR. The SQR(R) on the right-hand side does count.
  dir.write("F.FOR",
            sourceText({"      REAL FUNCTION AREA(R)", "      AREA = SQR(R) * 3.14", "      END",
                        "      REAL FUNCTION SQR(R)", "      SQR = R * R", "      END",
                        "      SUBROUTINE WORK", "      Y = SQR(1.0)", "      END"}));
  const auto upper = runIn(dir.path, {"main", "-EF", "-F"});
  EXPECT_EQ(upper.status, 0);
  // -F adds a section of function names, padded to 20 columns, ahead of the call listing, and the
  // heading of that listing then names both kinds. File echoes are padded to 12 columns instead.
  EXPECT_EQ(
      upper.console,
      consoleLines({"", "Extensions used:       *.for|" + std::string(18, ' '),
                    "Maximum sublevels:  50", "Searching for MAIN.FOR" + b12, "Found.", "",
                    "Listing all FUNCTION names.", "AREA                ", "SQR                 ",
                    "", "Listing all SUBROUTINE & FUNCTION calls.", "F.FOR       ", "MAIN.FOR    ",
                    "Capitalizing all names...", "", "Deriving TREE structure", "",
                    "CALLMAP complete", "Output in files: MAIN.TRE" + b12}));
  // A function carries " (F)" where a subroutine has four blanks. SQR is shown under both of its
  // callers, AREA and WORK, although MAIN reaches it only through them.
  EXPECT_EQ(dir.read("MAIN.TRE"),
            fileLines({"Maximum sublevels:  50", " ", " MAIN" + std::string(16, ' '), " | ",
                       " |-AREA (F)", " | \\-SQR (F)", " \\-WORK    ", "   \\-SQR (F)"}));

  // Runs in the same directory, where MAIN.TRE still lies from the run above, so the result has to
  // be read from main.TRE. The marker follows -L as well and becomes (f).
  const auto lower = runIn(dir.path, {"main", "-EF", "-F", "-L"});
  EXPECT_EQ(lower.status, 0);
  EXPECT_EQ(dir.read("main.TRE"),
            fileLines({"Maximum sublevels:  50", " ", " main" + std::string(16, ' '), " | ",
                       " |-area (f)", " | \\-sqr (f)", " \\-work    ", "   \\-sqr (f)"}));
}

// A chart from sources of one file, MAIN.FOR, run with -EF and the extra arguments.
std::string chartOf(const Lines& lines, const Lines& extra = {}) {
  TempDir dir;
  dir.write("MAIN.FOR", sourceText(lines));
  Lines args = {"MAIN", "-EF"};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto result = runIn(dir.path, args);
  // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so compiles
  // only in a void function. The console is attached to the failure since the caller gets nothing
  // but the chart.
  EXPECT_EQ(result.status, 0) << result.console;
  // The extra arguments must leave the chart's name alone: with -L the run would write main.TRE,
  // and this would look for the wrong file.
  return dir.read("MAIN.TRE");
}

TEST(EndToEndTest, TreeShapes) {
  // The four lines shared by the rows, ending with the lone bar. A main program that refers to
  // nothing has a chart that stops here.
  const std::string header =
      "Maximum sublevels:  50\r\n \r\n MAIN" + std::string(16, ' ') + "\r\n | \r\n";
  struct Case {
    const char* what;
    // Several program units share one file, mostly without END; the next SUBROUTINE or PROGRAM
    // statement opens the new unit. Names that are called but declared nowhere, such as D or
    // FIRST, still appear as leaves.
    Lines source;
    Lines extra;
    // In the row where A and B call each other, the second A is printed but not expanded. In the
    // cycle of three, -N2 ends the chart: A is at level 0, B at 1 and C at 2, so the A called by C
    // is left out. In the last row the first declaration of MAIN wins, so FIRST is shown and
    // SECOND is not.
    Lines treeLines;
  } cases[] = {
      {"a main program without references: header only",
       {"      PROGRAM MAIN", "      END"},
       {},
       {}},
      {"A calls B calls A: cut by the re-entry rule",
       {"      PROGRAM MAIN", "      CALL A", "      SUBROUTINE A", "      CALL B",
        "      SUBROUTINE B", "      CALL A"},
       {},
       {" \\-A    ", "   \\-B    ", "     \\-A    "}},
      {"a cycle of three repeats down to the limit",
       {"      PROGRAM MAIN", "      CALL A", "      SUBROUTINE A", "      CALL B",
        "      SUBROUTINE B", "      CALL C", "      SUBROUTINE C", "      CALL A"},
       {"-N2"},
       {" \\-A    ", "   \\-B    ", "     \\-C    "}},
      {"a routine called from two places shows its subtree twice",
       {"      PROGRAM MAIN", "      CALL A", "      CALL B", "      SUBROUTINE A", "      CALL C",
        "      SUBROUTINE B", "      CALL C", "      SUBROUTINE C", "      CALL D"},
       {},
       {" |-A    ", " | \\-C    ", " |   \\-D    ", " \\-B    ", "   \\-C    ", "     \\-D    "}},
      {"a SUBROUTINE named like the main program, declared first",
       {"      SUBROUTINE MAIN", "      CALL FIRST", "      PROGRAM MAIN", "      CALL SECOND"},
       {},
       {" \\-FIRST    "}},
  };
  for (const Case& c : cases) {
    std::string expected = header;
    // Characters 20 and 21 of the header hold "50". A limit of 2 is printed right-aligned in the
    // same two columns, so the rest of the header keeps its place. Rewording the first line would
    // move this offset.
    if (c.extra == Lines{"-N2"}) expected.replace(20, 2, " 2");
    EXPECT_EQ(chartOf(c.source, c.extra), expected + fileLines(c.treeLines)) << c.what;
  }
}

TEST(EndToEndTest, EveryFatalStopEndsWithStatusOne) {
  struct Case {
    const char* what;
    Lines sources;  // MAIN.FOR
    Lines args;
    std::string lastLines;  // the console's end
  } cases[] = {
      {"program name too long", {}, {"TOOLONGNAME"}, "Program-name wrong\r\n"},
      {"no source", {}, {"OTHER", "-EF"}, "Program source not found in this directory.\r\n\r\n"},
      {"name too long",
       {"      SUBROUTINE ABCDEFGHIJKLMNOPQRST"},
       {"MAIN", "-EF"},
       "NAME TOO LONG\r\nFILE: MAIN.FOR            \r\nLINE#           0:       SUBROUTINE "
       "ABCDEFGHIJKLMNOPQRST\r\n \r\n\r\n"},
      {"not declared",
       {"      SUBROUTINE X"},
       {"MAIN", "-EF"},
       "Deriving TREE structure\r\nProgram not in list (did you use capitals/lower case?)\r\n\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A row without sources leaves the directory empty, which is what the "no source" row depends
    // on.
    if (!c.sources.empty()) dir.write("MAIN.FOR", sourceText(c.sources));
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 1) << c.what;
    // Guards the subtraction below: with a console shorter than the expected end, the unsigned
    // difference would wrap around and substr would throw. ASSERT leaves the whole test here, so
    // later rows are not run.
    ASSERT_GE(result.console.size(), c.lastLines.size()) << c.what;
    EXPECT_EQ(result.console.substr(result.console.size() - c.lastLines.size()), c.lastLines)
        << c.what;
    EXPECT_EQ(result.console.find("CALLMAP complete"), std::string::npos) << c.what;
  }
}

// The file is found and echoed before reading it fails, so the error line follows the echo
// directly and neither the capitalizing step nor the tree is reached.
TEST(EndToEndTest, SourceThatCannotBeRead) {
  TempDir dir;
  // Where the helper cannot set up such a file, the test is skipped instead of failing.
  if (!dir.linkUnreadable("MAIN.FOR")) GTEST_SKIP() << "no unreadable regular file here";
  const auto result = runIn(dir.path, {"MAIN", "-EF"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console,
            consoleLines({"", "Extensions used:       *.for|" + std::string(18, ' '),
                          "Maximum sublevels:  50", "Searching for MAIN.FOR" + b12, "Found.", "",
                          "", "Listing all SUBROUTINE calls.", "MAIN.FOR    ",
                          "Error reading file MAIN.FOR" + b12, "Stop - Program terminated.", ""}));
  EXPECT_EQ(dir.read("MAIN.TRE"), "");
}

TEST(EndToEndTest, ChartFileStates) {
  {
    // An older, longer chart is replaced completely.
    TempDir dir;
    writeWorkedExample(dir);
    // Far longer than the new chart, so that writing over it without truncating would leave a
    // visible tail of x.
    dir.write("MAIN.TRE", std::string(5000, 'x'));
    EXPECT_EQ(runIn(dir.path, {"MAIN", "-EF", "-N0"}).status, 0);
    EXPECT_EQ(dir.read("MAIN.TRE"),
              fileLines({"Maximum sublevels:   0", " ", " MAIN" + std::string(16, ' '), " | ",
                         " |-INIT    ", " |-WORK    ", " \\-DONE    "}));
  }
  {
    // A stop before the header keeps an older chart and leaves a new one empty.
    TempDir dir;
    // MAIN.FOR is found but declares no MAIN, so the run gets past opening the chart and stops
    // while deriving the tree.
    dir.write("MAIN.FOR", sourceText({"      SUBROUTINE X"}));
    dir.write("MAIN.TRE", "old chart\r\n");
    EXPECT_EQ(runIn(dir.path, {"MAIN", "-EF"}).status, 1);
    EXPECT_EQ(dir.read("MAIN.TRE"), "old chart\r\n");
    // Without the old file the second run has to create the chart itself, which shows the other
    // half of the rule.
    std::filesystem::remove(dir.path / "MAIN.TRE");
    EXPECT_EQ(runIn(dir.path, {"MAIN", "-EF"}).status, 1);
    EXPECT_EQ(dir.read("MAIN.TRE"), "");
  }
  {
    // A chart that cannot be written: nothing but the report, status 1.
    TempDir dir;
    writeWorkedExample(dir);
    // On Linux /dev/full can be opened but fails each write for lack of space. The link therefore
    // lets the run get through opening the chart and makes it fail only when the chart is written.
    std::filesystem::create_symlink("/dev/full", dir.path / "MAIN.TRE");
    const auto result = runIn(dir.path, {"MAIN", "-EF"});
    EXPECT_EQ(result.status, 1);
    Lines console = testing::workedExampleConsole();
    // Up to this point the console must equal that of a successful run, so the expected lines are
    // cut from it and the error report is appended.
    console.resize(13);  // through "Deriving TREE structure"
    console.insert(console.end(), {"Error writing file MAIN.TRE" + b12, " ", ""});
    EXPECT_EQ(result.console, consoleLines(console));
  }
  // Two ways to make opening the chart fail: a read-only file and a directory of that name.
  for (const bool asDirectory : {false, true}) {
    TempDir dir;
    writeWorkedExample(dir);
    if (asDirectory) {
      std::filesystem::create_directory(dir.path / "MAIN.TRE");
    } else {
      dir.write("MAIN.TRE", "kept\r\n");
      // Replaces the permission bits, leaving only reading by the owner. The case relies on an
      // account that is bound by these bits, which root is not.
      std::filesystem::permissions(dir.path / "MAIN.TRE", std::filesystem::perms::owner_read);
    }
    const auto result = runIn(dir.path, {"MAIN", "-EF"});
    EXPECT_EQ(result.status, 1);
    Lines console = testing::workedExampleConsole();
    // The failure comes after the heading and before the first file echo, so the chart is opened
    // before the sources are gone through.
    console.resize(8);  // through "Listing all SUBROUTINE calls."
    console.insert(console.end(), {"Error opening CALLMAP.TRE", ""});
    EXPECT_EQ(result.console, consoleLines(console));
    if (!asDirectory) {
      EXPECT_EQ(dir.read("MAIN.TRE"), "kept\r\n");
    }
  }
}

TEST(EndToEndTest, BundledExample) {
  TempDir dir;
  // The sources are copied so that the chart is written to the temporary directory and not into
  // the source tree. CALLMAP_SOURCE_DIR has to be a string literal, as it is joined to "/example"
  // by literal concatenation.
  for (const auto& entry : std::filesystem::directory_iterator(CALLMAP_SOURCE_DIR "/example")) {
    if (entry.path().extension() == ".FOR") {
      std::filesystem::copy_file(entry.path(), dir.path / entry.path().filename());
    }
  }
  const auto result = runIn(dir.path, {"survey", "-EF"});
  EXPECT_EQ(result.status, 0);
  // The file echoes are expected in name order, although the copying above follows the unspecified
  // order of directory_iterator.
  EXPECT_EQ(result.console,
            consoleLines({"", "Extensions used:       *.for|" + std::string(18, ' '),
                          "Maximum sublevels:  50", "Searching for SURVEY.FOR          ", "Found.",
                          "", "", "Listing all SUBROUTINE calls.", "GEOM.FOR    ", "SURVEY.FOR  ",
                          "TRAVCMP.FOR ", "TRAVIO.FOR  ", "Capitalizing all names...", "",
                          "Deriving TREE structure", "", "CALLMAP complete",
                          "Output in files: SURVEY.TRE          "}));
  // FMTANG and its DMS appear under PRTSTA and again directly under REPORT, since a shared routine
  // is expanded at each call.
  EXPECT_EQ(dir.read("SURVEY.TRE"),
            fileLines({"Maximum sublevels:  50", " ", " SURVEY              ", " | ",
                       " |-RDTRAV    ", " | \\-ERRMSG    ", " |-ANGCLS    ", " | \\-ERRMSG    ",
                       " |-COMPUT    ", " | |-LATDEP    ", " | \\-BOWDIT    ", " \\-REPORT    ",
                       "   |-PRTSTA    ", "   | \\-FMTANG    ", "   |   \\-DMS    ",
                       "   \\-FMTANG    ", "     \\-DMS    "}));
}

TEST(EndToEndTest, FixedFormMode) {
  TempDir dir;
  // Traps for a statement reader: a declaration in a "*" comment, a CALL behind "!", a CALL inside
  // a string that also holds an apostrophe, and a call continued across a blank line. Neither
  // NOTME nor X may show up in the chart.
  dir.write("DSWEEP.FOR", sourceText({"*  Definition:", "*       SUBROUTINE DSWEEP( N, A )",
                                      "      SUBROUTINE DSWEEP( N, A )", "",
                                      "      T = DNORM2( N, A )        ! the norm first",
                                      "      CALL DSCALE( N, A ) ! CALL NOTME",
                                      "      WRITE( 6, * ) \"IT'S A CALL X\"",
                                      "      CALL DRECURSIVELONGNAME22X( N,", "",
                                      "     $                            A )", "      END"}));
  // Covers the prefixes RECURSIVE, DOUBLE PRECISION and PURE INTEGER. The long name has 21
  // characters and is charted with its first 20, so the final X is missing below. Its call to
  // itself, behind an IF, adds no line.
  dir.write("DUTIL.FOR", sourceText({"*       RECURSIVE SUBROUTINE DRECURSIVELONGNAME22X( N, A )",
                                     "      RECURSIVE SUBROUTINE DRECURSIVELONGNAME22X( N, A )",
                                     "      IF( N.GT.1 ) CALL DRECURSIVELONGNAME22X( N-1, A )",
                                     "      CALL DSCALE( N, A )", "      END",
                                     "        DOUBLE PRECISION FUNCTION DNORM2( N, X )",
                                     "      DNORM2 = DDOT( N, X, X )", "      END",
                                     "      PURE INTEGER FUNCTION DDOT( N, X, Y ) ! inner product",
                                     "      END", "      SUBROUTINE DSCALE( N, A )", "      END"}));
  const std::string header = "Maximum sublevels:  50\r\n \r\n DSWEEP              \r\n | \r\n";

  const auto mode = runIn(dir.path, {"dsweep", "-EF", "--fixed-form", "-F"});
  EXPECT_EQ(mode.status, 0) << mode.console;
  EXPECT_EQ(dir.read("DSWEEP.TRE"),
            header + fileLines({" |-DNORM2 (F)", " | \\-DDOT (F)", " |-DSCALE    ",
                                " \\-DRECURSIVELONGNAME22    ", "   \\-DSCALE    "}));

  // The historical rules take the declaration in the comment block, refuse the real one and
  // lose its calls: the chart is empty.
  const auto historical = runIn(dir.path, {"dsweep", "-EF", "-F"});
  // A double declaration only warns, so the status stays 0 even though the chart holds nothing but
  // its header.
  EXPECT_EQ(historical.status, 0);
  EXPECT_EQ(dir.read("DSWEEP.TRE"), header);
  EXPECT_NE(historical.console.find("WARNING: Double SUBROUTINE declaration.\r\nFirst "
                                    "declaration is used!\r\nSUBROUTINE: DSWEEP\r\n"),
            std::string::npos);

  // The switch counts wherever it stands: first, or after six short options.
  for (const Lines& args : {Lines{"--fixed-form", "dsweep", "-EF", "-F"},
                            Lines{"dsweep", "-EF", "-F", "a", "b", "c", "d", "--Fixed-Form"}}) {
    const auto anywhere = runIn(dir.path, args);
    EXPECT_EQ(anywhere.console, mode.console) << args.front();
    // The historical run left a chart with the header only, so the full tree here proves that the
    // switch was taken and the file rewritten.
    EXPECT_EQ(dir.read("DSWEEP.TRE"),
              header + fileLines({" |-DNORM2 (F)", " | \\-DDOT (F)", " |-DSCALE    ",
                                  " \\-DRECURSIVELONGNAME22    ", "   \\-DSCALE    "}))
        << args.front();
  }

  // An unknown long option stops the run before anything is read; the chart stays as it was.
  const std::string chart = dir.read("DSWEEP.TRE");
  const auto unknown = runIn(dir.path, {"dsweep", "-EF", "-F", "--anything"});
  EXPECT_EQ(unknown.status, 1);
  // Not even the opening lines about extensions and sublevels are printed, so the whole console is
  // this one message.
  EXPECT_EQ(unknown.console, "Unknown option: --anything\r\n");
  EXPECT_EQ(dir.read("DSWEEP.TRE"), chart);
}

}  // namespace
}  // namespace callmap
