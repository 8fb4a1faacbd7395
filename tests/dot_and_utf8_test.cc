// Whole runs with the opt-in outputs: the call graph as a DOT file (--dot) and the -R chart in
// UTF-8 (--utf8). Without them every byte stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::dotFile;
using testing::fileLines;
using testing::Program;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using testing::writeProgram;
using testing::writeWorkedExample;
using Lines = std::vector<std::string>;

// Fills MAIN.DOT, eight characters, to the 20 columns of the name in an error line.
const std::string b12(12, ' ');
// Fills the chart heading MAIN to its 20 columns.
const std::string main16(16, ' ');

// Nodes come first, in the order the chart first shows them, then the edges in the order of the
// tree lines. LOG stands twice in the chart and is one node with two edges leading to it. Bold
// marks the root, and dashed marks a name that no file declares, here DONE. This constant and
// main16 must stay above the constants built from them, since constants of one source file are
// initialized in the order of their definition.
const Lines kWorkedExampleGraph = {"\"MAIN\" [style=bold];",
                                   "\"INIT\";",
                                   "\"WORK\";",
                                   "\"STEP\";",
                                   "\"LOG\";",
                                   "\"DONE\" [style=dashed];",
                                   "\"MAIN\" -> \"INIT\";",
                                   "\"MAIN\" -> \"WORK\";",
                                   "\"WORK\" -> \"STEP\";",
                                   "\"STEP\" -> \"LOG\";",
                                   "\"WORK\" -> \"LOG\";",
                                   "\"MAIN\" -> \"DONE\";"};

const std::string kWorkedExampleDot = dotFile("MAIN", kWorkedExampleGraph);

// The six tree lines match the six edges above one to one, as no call is shown twice in this
// chart.
const std::string kWorkedExampleChart =
    fileLines({"Maximum sublevels:  50", " ", " MAIN" + main16, " | ", " |-INIT    ", " |-WORK    ",
               " | |-STEP    ", " | | \\-LOG    ", " | \\-LOG    ", " \\-DONE    "});

TEST(DotGraphTest, WorkedExampleConsoleAndFile) {
  TempDir dir;
  writeWorkedExample(dir);
  const auto result = runIn(dir.path, {"main", "-EF", "--dot"});
  EXPECT_EQ(result.status, 0);
  // The run with --dot prints the console of a plain run and then one more line for the DOT file,
  // so the place of that line is checked too.
  Lines console = testing::workedExampleConsole();
  console.push_back(testing::laterOutputLine("MAIN.DOT"));
  EXPECT_EQ(result.console, consoleLines(console));
  EXPECT_EQ(dir.read("MAIN.DOT"), kWorkedExampleDot);
  // The chart is the one of the same run without --dot.
  EXPECT_EQ(dir.read("MAIN.TRE"), kWorkedExampleChart);
}

// Sublevels count from 0, so with -N1 the names INIT, WORK and DONE stand at 0 and STEP and LOG at
// 1. LOG below STEP would be at 2, which drops the edge STEP -> LOG, while LOG itself stays
// through WORK -> LOG. A reference counts as an edge with -F alone, and SCALE, reached by nothing
// else, comes and goes with it.
TEST(DotGraphTest, GraphFollowsTheChart) {
  struct Case {
    const char* what;
    Lines args;
    std::function<void(const TempDir&)> sources;
    std::string dotName;
    std::string dot;
  } cases[] = {
      {"a function reference without -F is no edge",
       {"MAIN", "-EF", "--dot"},
       [](const TempDir& d) { writeWorkedExample(d, true); },
       "MAIN.DOT",
       kWorkedExampleDot},
      {"with -F a function reference is a dashed edge",
       {"MAIN", "-EF", "-F", "--dot"},
       [](const TempDir& d) { writeWorkedExample(d, true); },
       "MAIN.DOT",
       dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"INIT\";", "\"WORK\";", "\"STEP\";", "\"LOG\";",
                        "\"SCALE\";", "\"DONE\" [style=dashed];", "\"MAIN\" -> \"INIT\";",
                        "\"MAIN\" -> \"WORK\";", "\"WORK\" -> \"STEP\";", "\"STEP\" -> \"LOG\";",
                        "\"STEP\" -> \"SCALE\" [style=dashed];", "\"WORK\" -> \"LOG\";",
                        "\"MAIN\" -> \"DONE\";"})},
      {"-N1: what lies below the limit is not in the graph either",
       {"MAIN", "-EF", "-N1", "--dot"},
       [](const TempDir& d) { writeWorkedExample(d); },
       "MAIN.DOT",
       dotFile("MAIN",
               {"\"MAIN\" [style=bold];", "\"INIT\";", "\"WORK\";", "\"STEP\";", "\"LOG\";",
                "\"DONE\" [style=dashed];", "\"MAIN\" -> \"INIT\";", "\"MAIN\" -> \"WORK\";",
                "\"WORK\" -> \"STEP\";", "\"WORK\" -> \"LOG\";", "\"MAIN\" -> \"DONE\";"})},
      {"-L: names and the file's base in lower case",
       {"MAIN", "-L", "-EF", "--Dot"},
       [](const TempDir& d) { writeWorkedExample(d); },
       "main.DOT",
       dotFile("main", {"\"main\" [style=bold];", "\"init\";", "\"work\";", "\"step\";", "\"log\";",
                        "\"done\" [style=dashed];", "\"main\" -> \"init\";",
                        "\"main\" -> \"work\";", "\"work\" -> \"step\";", "\"step\" -> \"log\";",
                        "\"work\" -> \"log\";", "\"main\" -> \"done\";"})},
      {"a subtree the chart repeats is drawn once",
       {"MAIN", "-EF", "--DOT"},
       [](const TempDir& d) {
         // A and B both call C, so the chart shows C with D below it twice, and the graph has C ->
         // D once. B comes last among the nodes because its line in the chart follows those of A,
         // C and D.
         writeProgram(d, {{"PROGRAM MAIN", {"A", "B"}},
                          {"SUBROUTINE A", {"C"}},
                          {"SUBROUTINE B", {"C"}},
                          {"SUBROUTINE C", {"D"}},
                          {"SUBROUTINE D", {}}});
       },
       "MAIN.DOT",
       dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"A\";", "\"C\";", "\"D\";", "\"B\";",
                        "\"MAIN\" -> \"A\";", "\"A\" -> \"C\";", "\"C\" -> \"D\";",
                        "\"MAIN\" -> \"B\";", "\"B\" -> \"C\";"})},
      {"a cycle the chart repeats down to the limit is one round in the graph",
       {"MAIN", "-EF", "-N5", "--dot"},
       [](const TempDir& d) {
         // A and B call each other, and the chart goes round until the limit cuts it. The graph
         // has what the first round shows: A -> B, and B -> A leading back to a node already
         // there. X and Y are dashed because no routine of these names is declared.
         writeProgram(
             d,
             {{"PROGRAM MAIN", {"A"}}, {"SUBROUTINE A", {"X", "B"}}, {"SUBROUTINE B", {"Y", "A"}}});
       },
       "MAIN.DOT",
       dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"A\";", "\"X\" [style=dashed];", "\"B\";",
                        "\"Y\" [style=dashed];", "\"MAIN\" -> \"A\";", "\"A\" -> \"X\";",
                        "\"A\" -> \"B\";", "\"B\" -> \"Y\";", "\"B\" -> \"A\";"})},
      {"two routines of one name showing the same pair give one edge",
       {"MAIN", "-EF", "--dot"},
       [](const TempDir& d) {
         // The chart: X, Y below it, X below Y (the FUNCTION, by the re-entry rule), Y below.
         writeProgram(d, {{"PROGRAM MAIN", {"X"}},
                          {"SUBROUTINE X", {"Y"}},
                          {"SUBROUTINE Y", {"X"}},
                          {"FUNCTION X(N)", {"Y"}}});
       },
       "MAIN.DOT",
       dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"X\";", "\"Y\";", "\"MAIN\" -> \"X\";",
                        "\"X\" -> \"Y\";", "\"Y\" -> \"X\";"})},
      {"a main program without calls is a single node",
       {"MAIN", "-EF", "--dot"},
       [](const TempDir& d) {
         // Without calls the graph is the bold root alone, with no edge line.
         writeProgram(d, {{"PROGRAM MAIN", {}}});
       },
       "MAIN.DOT",
       dotFile("MAIN", {"\"MAIN\" [style=bold];"})},
      {"quotes and backslashes in names are escaped",
       {"MAIN", "-EF", "--dot"},
       [](const TempDir& d) {
         // The name ends where the argument list begins, so C\D(1) gives C\D. Inside a quoted DOT
         // string a quote needs a backslash before it, and a backslash is doubled.
         writeProgram(d, {{"PROGRAM MAIN", {"A\"B", "C\\D(1)"}}});
       },
       "MAIN.DOT",
       dotFile("MAIN", {"\"MAIN\" [style=bold];", "\"A\\\"B\" [style=dashed];",
                        "\"C\\\\D\" [style=dashed];", "\"MAIN\" -> \"A\\\"B\";",
                        "\"MAIN\" -> \"C\\\\D\";"})},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.sources(dir);
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(dir.read(c.dotName), c.dot) << c.what;
  }
}

TEST(DotGraphTest, AnOlderFileIsReplaced) {
  TempDir dir;
  writeWorkedExample(dir);
  // 5000 bytes are far more than the new graph needs, so writing over the old file without cutting
  // it would leave a tail of x behind and fail the comparison.
  dir.write("MAIN.DOT", std::string(5000, 'x'));
  EXPECT_EQ(runIn(dir.path, {"MAIN", "-EF", "--dot"}).status, 0);
  EXPECT_EQ(dir.read("MAIN.DOT"), kWorkedExampleDot);
}

// As the tool may run as the superuser, a regular file without any write permission bit
// counts as read-only whoever runs it, as for the chart.
TEST(DotGraphTest, FailuresStopWithoutCompletionLines) {
  namespace fs = std::filesystem;
  // The console of a complete run up to the walk's heading.
  Lines untilTree = testing::workedExampleConsole();
  // The 13 lines run from the empty first line to the heading "Deriving TREE structure". The lines
  // of a completed run come after them and must not appear when the DOT file fails.
  untilTree.resize(13);
  // The message tells which step failed. The directory, the read-only file and the FIFO are
  // refused at the opening, while /dev/full can be opened and then takes no bytes. A plain
  // blocking open of a FIFO waits for a reader, so output opened that way would hang this test.
  const std::string opening = "Error opening file ";
  const std::string writing = "Error writing file ";
  // Static, so that the lambda below can use it with an empty capture list.
  static const std::string kOldDot = "digraph \"OLD\" {\n}\n";
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::string message;
    bool keptAsItWas;  // a file of kOldDot that must still hold those bytes
  } cases[] = {
      {"directory", [](const TempDir& d) { fs::create_directory(d.path / "MAIN.DOT"); }, opening,
       false},
      {"read-only file, kept as it was",
       [](const TempDir& d) {
         // The bytes have to be in the file before its write permission is taken away.
         d.write("MAIN.DOT", kOldDot);
         fs::permissions(d.path / "MAIN.DOT",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       opening, true},
      {"FIFO without a reader",
       [](const TempDir& d) { ::mkfifo((d.path / "MAIN.DOT").c_str(), 0666); }, opening, false},
      {"full device",
       [](const TempDir& d) { fs::create_symlink("/dev/full", d.path / "MAIN.DOT"); }, writing,
       false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeWorkedExample(dir);
    c.prepare(dir);
    const auto result = runIn(dir.path, {"MAIN", "-EF", "--dot"});
    EXPECT_EQ(result.status, 1) << c.what;
    Lines console = untilTree;
    console.push_back(c.message + "MAIN.DOT" + b12);
    console.push_back(" ");
    console.push_back("");
    EXPECT_EQ(result.console, consoleLines(console)) << c.what;
    // Reading back suits the regular file alone: a directory has no bytes to compare, a FIFO
    // without a writer would block, and /dev/full gives zero bytes without end.
    if (c.keptAsItWas) {
      EXPECT_EQ(dir.read("MAIN.DOT"), kOldDot) << c.what;
    }
    // The chart was complete before the DOT file was begun.
    EXPECT_EQ(dir.read("MAIN.TRE"), kWorkedExampleChart) << c.what;
  }
}

// The first run, without long options, supplies the console and chart that later runs are compared
// with. It has -R, so the runs measured against its chart need -R too.
TEST(LongOptionsTest, DefaultOutputsStayAsTheyAre) {
  TempDir plainDir;
  writeWorkedExample(plainDir);
  const auto plain = runIn(plainDir.path, {"MAIN", "-EF", "-R"});
  const std::string plainChart = plainDir.read("MAIN.TRE");
  // A bare -- changes nothing wherever it stands. In particular it does not end the options, as it
  // does in many tools: -R behind it must still take effect for the chart to match.
  const Lines sameAsPlain[] = {
      {"MAIN", "-EF", "-R", "--"},
      {"--", "MAIN", "-EF", "--", "-R", "--"},
  };
  for (const Lines& args : sameAsPlain) {
    TempDir dir;
    writeWorkedExample(dir);
    const auto result = runIn(dir.path, args);
    EXPECT_EQ(result.status, 0) << args.front();
    EXPECT_EQ(result.console, plain.console) << args.front();
    EXPECT_EQ(dir.read("MAIN.TRE"), plainChart) << args.front();
    EXPECT_FALSE(dir.exists("MAIN.DOT")) << args.front();
  }

  // A near miss is no option: the run stops before anything else, and writes no file.
  const std::pair<std::string, std::string> nearMisses[] = {
      {"--dots", "Unknown option: --dots\r\nDid you mean --dot?\r\n"},
      {"--utf-8", "Unknown option: --utf-8\r\nDid you mean --utf8?\r\n"},
      {"---dot", "Unknown option: ---dot\r\nDid you mean --dot?\r\n"},
      {"--dot=yes", "Invalid option value: --dot=yes\r\n--dot: the option takes no value\r\n"},
  };
  // The two error lines are the whole console, so the run stops before the option report and
  // begins no output file. --dot=yes names a known option and is turned down for its value, so it
  // gets the other kind of message and no suggestion.
  for (const auto& [near, console] : nearMisses) {
    TempDir dir;
    writeWorkedExample(dir);
    const auto result = runIn(dir.path, {"MAIN", "-EF", "-R", near});
    EXPECT_EQ(result.status, 1) << near;
    EXPECT_EQ(result.console, console) << near;
    EXPECT_FALSE(dir.exists("MAIN.TRE")) << near;
    EXPECT_FALSE(dir.exists("MAIN.DOT")) << near;
  }

  // Behind six short options a long option still counts.
  TempDir dotDir;
  writeWorkedExample(dotDir);
  // -EF, -R and four times -x are the six short options. The chart must equal that of the first
  // run, so -x leaves no trace in it.
  const auto dot = runIn(dotDir.path, {"MAIN", "-EF", "-R", "-x", "-x", "-x", "-x", "--dot"});
  EXPECT_EQ(dot.status, 0);
  EXPECT_EQ(dotDir.read("MAIN.TRE"), plainChart);
  EXPECT_EQ(dotDir.read("MAIN.DOT"), dotFile("MAIN", kWorkedExampleGraph));

  // --utf8 without -R changes nothing.
  TempDir asciiDir, utf8Dir;
  writeWorkedExample(asciiDir);
  writeWorkedExample(utf8Dir);
  const auto ascii = runIn(asciiDir.path, {"MAIN", "-EF", "-S"});
  // The capitals check that long options are taken in either letter case: an unknown option would
  // stop the run, and then neither console nor chart could match.
  const auto utf8 = runIn(utf8Dir.path, {"MAIN", "--UTF8", "-EF", "-S"});
  EXPECT_EQ(utf8.console, ascii.console);
  EXPECT_EQ(utf8Dir.read("MAIN.TRE"), asciiDir.read("MAIN.TRE"));
}

// UTF-8 takes three bytes for a character of this range: U+2502 splits into the bits 0010, 010100
// and 000010, which give E2, 94 and 82. A branch is therefore six bytes long but two columns wide,
// a difference that counts where lines are cut by length.
const std::string kVertical = "\xE2\x94\x82";                // U+2502
const std::string kBranch = "\xE2\x94\x9C\xE2\x94\x80";      // U+251C U+2500
const std::string kLastBranch = "\xE2\x94\x94\xE2\x94\x80";  // U+2514 U+2500

// With -S a spacing line follows each of the two LOG lines, where a list of calls ends. It repeats
// the vertical lines still open at that place: two after the LOG of STEP, as WORK and MAIN have
// more calls to show, and one after the LOG of WORK.
TEST(Utf8ChartTest, WorkedExample) {
  const std::string v = " " + kVertical + " ";  // a line's leading blank, then "│ "
  struct Case {
    const char* what;
    Lines args;
    Lines chart;
  } cases[] = {
      {"--utf8 -R",
       {"MAIN", "--utf8", "-R", "-EF"},
       {"Maximum sublevels:  50", " ", " MAIN" + main16, v, " " + kBranch + "INIT    ",
        " " + kBranch + "WORK    ", v + kBranch + "STEP    ",
        v + kVertical + " " + kLastBranch + "LOG    ", v + kLastBranch + "LOG    ",
        " " + kLastBranch + "DONE    "}},
      {"--utf8 -R -S: spacing lines",
       {"MAIN", "-R", "-S", "-EF", "--utf8"},
       {"Maximum sublevels:  50", " ", " MAIN" + main16, v, " " + kBranch + "INIT    ",
        " " + kBranch + "WORK    ", v + kBranch + "STEP    ",
        v + kVertical + " " + kLastBranch + "LOG    ", v + kVertical + " ",
        v + kLastBranch + "LOG    ", v, " " + kLastBranch + "DONE    "}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeWorkedExample(dir);
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 0) << c.what;
    // The console is that of a run without these options, since they change the chart file alone.
    EXPECT_EQ(result.console, consoleLines(testing::workedExampleConsole())) << c.what;
    EXPECT_EQ(dir.read("MAIN.TRE"), fileLines(c.chart)) << c.what;
  }
}

// The code-page-437 line characters of a chart of ASCII names, as UTF-8.
std::string asUtf8(const std::string& cp437) {
  // Converts byte by byte and not branch by branch, because a line break can fall inside a branch:
  // at level 39 the margin takes 78 of the 79 columns, which leaves room for one of its two bytes.
  // Letters, blanks and line ends pass through unchanged.
  std::string text;
  for (const char c : cp437) {
    // Where char is signed, the byte B3 is negative and would match none of the cases without the
    // cast.
    switch (static_cast<unsigned char>(c)) {
      case 0xB3:
        text += kVertical;
        break;
      case 0xC3:
        text += "\xE2\x94\x9C";
        break;
      case 0xC0:
        text += "\xE2\x94\x94";
        break;
      case 0xC4:
        text += "\xE2\x94\x80";
        break;
      default:
        text += c;
    }
  }
  return text;
}

TEST(Utf8ChartTest, DeepLinesWrapWhereTheCodePageChartWraps) {
  // A chain 45 levels deep in which every routine calls the next one and then LEAF, so that
  // every margin is a column of vertical lines; from level 35 on the lines wrap after 79
  // characters, some of them right behind a vertical line.
  Program program = {{"PROGRAM MAIN", {"R01", "LEAF"}}};
  // R01 stands at level 0, so Rk is at level k - 1. Four bytes hold the letter, two digits and the
  // closing zero, which limits the chain to two-digit numbers. For k = 45 the name R46 is
  // formatted but not used, as R45 calls LEAF alone.
  for (int k = 1; k <= 45; ++k) {
    char name[4], next[4];
    std::snprintf(name, sizeof name, "R%02d", k);
    std::snprintf(next, sizeof next, "R%02d", k + 1);
    program.push_back(
        {std::string("SUBROUTINE ") + name, k < 45 ? Lines{next, "LEAF"} : Lines{"LEAF"}});
  }
  TempDir cp437Dir, utf8Dir;
  writeProgram(cp437Dir, program);
  writeProgram(utf8Dir, program);
  ASSERT_EQ(runIn(cp437Dir.path, {"MAIN", "-EF", "-R", "-S"}).status, 0);
  ASSERT_EQ(runIn(utf8Dir.path, {"MAIN", "-EF", "-R", "-S", "--utf8"}).status, 0);
  const std::string cp437 = cp437Dir.read("MAIN.TRE");
  // The chart does wrap: the 79-character text of R36 at level 35 is followed by a record of a
  // single blank, and the 81 characters of R37 at level 36 leave two for the next record.
  std::string margin;
  // The margin of level n is n pairs of a vertical line and a blank. R36 at level 35 needs 70 + 2
  // for the branch + 3 for the name + 4 blanks = 79, and R37 at level 36 needs 72 + 2 + 3 + 4 =
  // 81. The blank that leads each record is not counted.
  for (int pair = 0; pair < 36; ++pair) margin += "\xB3 ";
  ASSERT_NE(cp437.find(" " + margin.substr(0, 70) + "\xC3\xC4R36    \r\n \r\n"), std::string::npos);
  ASSERT_NE(cp437.find(" " + margin + "\xC3\xC4R37  \r\n   \r\n"), std::string::npos);
  // Equality after the conversion shows that the wrap counts characters: counted in bytes, with
  // three for a line character, the UTF-8 lines would break much earlier.
  EXPECT_EQ(utf8Dir.read("MAIN.TRE"), asUtf8(cp437));
}

// The nodes or edges ("node" or "edge") of an SVG that Graphviz made, sorted: each its title,
// with the few entities Graphviz writes decoded, and " bold" or " dashed" as it is drawn.
Lines svgItems(const std::string& svg, const std::string& kind) {
  Lines items;
  // Graphviz ends the start tag of a group with its class and puts the title on the next line, so
  // this text is found once per item and the title begins right behind it.
  const std::string group = "class=\"" + kind + "\">\n<title>";
  for (std::size_t at = svg.find(group); at != std::string::npos; at = svg.find(group, at)) {
    at += group.size();
    std::string title = svg.substr(at, svg.find("</title>", at) - at);
    // The ampersand comes last: decoded first, it could form a new entity with the letters behind
    // it, and a later round would decode that again. An edge title with the entities for - and >
    // comes out in the form ANGCLS->ERRMSG.
    for (const auto& [entity, text] : {std::pair<std::string, std::string>{"&#45;", "-"},
                                       {"&gt;", ">"},
                                       {"&lt;", "<"},
                                       {"&quot;", "\""},
                                       {"&amp;", "&"}}) {
      for (std::size_t e = title.find(entity); e != std::string::npos; e = title.find(entity, e)) {
        title.replace(e, entity.size(), text);
        e += text.size();
      }
    }
    // Stops at the end of this group, so that the line style of the next item is not taken for
    // this one's.
    const std::string drawing = svg.substr(at, svg.find("</g>", at) - at);
    if (drawing.find("stroke-width=\"2\"") != std::string::npos) title += " bold";
    if (drawing.find("stroke-dasharray") != std::string::npos) title += " dashed";
    items.push_back(title);
  }
  // The sort makes the result independent of the order in which Graphviz draws. The style suffix
  // is part of the sorted text, so expected lists must be sorted with it.
  std::sort(items.begin(), items.end());
  return items;
}

bool haveGraphviz() {
  // The shell's own lookup gives status 0 when a dot command is found, and its output is
  // discarded. Tests that need Graphviz are skipped otherwise.
  return std::system("command -v dot > /dev/null 2>&1") == 0;
}

// Renders a DOT file to SVG with Graphviz; fails on any message from it.
std::string renderSvg(const TempDir& dir, const std::string& dotName) {
  const std::string command = "dot -Tsvg '" + (dir.path / dotName).string() + "' -o '" +
                              (dir.path / "graph.svg").string() + "' 2> '" +
                              (dir.path / "dot.err").string() + "'";
  // The ASSERT macros need a function that returns void, so this one uses EXPECT and goes on after
  // a failure with whatever was written.
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("dot.err");
  // Graphviz can print a warning and still end with status 0, so its messages are checked as well.
  EXPECT_EQ(dir.read("dot.err"), "");
  return dir.read("graph.svg");
}

// Sorted as svgItems sorts them.
const Lines kSurveyNodes = {"ANGCLS", "BOWDIT", "COMPUT",     "DEGRAD", "DMS",
                            "ERRMSG", "FMTANG", "LATDEP",     "PERIM",  "PRTSTA",
                            "RDTRAV", "REPORT", "SURVEY bold"};
// The dashed edges are function references, present because the run has -F. PERIM and DEGRAD are
// declared in the sources, so their nodes are drawn plain.
const Lines kSurveyEdges = {"ANGCLS->ERRMSG",       "BOWDIT->PERIM dashed", "COMPUT->BOWDIT",
                            "COMPUT->LATDEP",       "FMTANG->DMS",          "LATDEP->DEGRAD dashed",
                            "PRTSTA->FMTANG",       "RDTRAV->ERRMSG",       "REPORT->FMTANG",
                            "REPORT->PERIM dashed", "REPORT->PRTSTA",       "SURVEY->ANGCLS",
                            "SURVEY->COMPUT",       "SURVEY->RDTRAV",       "SURVEY->REPORT"};

TEST(DotGraphTest, GraphvizRendersTheBundledExample) {
  if (!haveGraphviz()) GTEST_SKIP() << "Graphviz (dot) is not installed";
  TempDir dir;
  // The run writes its chart and graph beside the sources, so it works on copies and leaves the
  // example folder as it is. The extension is compared in capitals, exactly as written.
  for (const auto& entry : std::filesystem::directory_iterator(CALLMAP_SOURCE_DIR "/example")) {
    if (entry.path().extension() == ".FOR") {
      std::filesystem::copy_file(entry.path(), dir.path / entry.path().filename());
    }
  }
  ASSERT_EQ(runIn(dir.path, {"survey", "-EF", "-F", "--dot"}).status, 0);
  const std::string svg = renderSvg(dir, "SURVEY.DOT");
  EXPECT_EQ(svgItems(svg, "node"), kSurveyNodes);
  EXPECT_EQ(svgItems(svg, "edge"), kSurveyEdges);

  // The README's picture is this graph.
  std::ifstream file(CALLMAP_SOURCE_DIR "/doc/survey.svg", std::ios::binary);
  std::ostringstream committedBytes;
  committedBytes << file.rdbuf();
  const std::string committed = committedBytes.str();
  EXPECT_EQ(svgItems(committed, "node"), kSurveyNodes);
  EXPECT_EQ(svgItems(committed, "edge"), kSurveyEdges);
}

TEST(DotGraphTest, GraphvizTakesEscapedNames) {
  if (!haveGraphviz()) GTEST_SKIP() << "Graphviz (dot) is not installed";
  TempDir dir;
  writeProgram(dir, {{"PROGRAM MAIN", {"A\"B", "C\\D(1)", "E\xC4"}}});
  ASSERT_EQ(runIn(dir.path, {"MAIN", "-EF", "--dot"}).status, 0);
  const std::string svg = renderSvg(dir, "MAIN.DOT");
  // Graphviz shows each name as it stands in the chart, a byte above 7F as its Latin-1
  // character; the titles keep the bytes of the IDs.
  for (const std::string label : {">A&quot;B</text>", ">C\\D</text>", ">E\xC3\x84</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  // A quoted DOT ID drops the backslash before a quote but keeps a doubled backslash as two
  // characters, so the title has C, two backslashes and D, while the drawn label shows one. The
  // three called names are dashed because nothing declares them.
  EXPECT_EQ(svgItems(svg, "node"),
            (Lines{"A\"B dashed", "C\\\\D dashed", "E\xC4 dashed", "MAIN bold"}));
}

}  // namespace
}  // namespace callmap
