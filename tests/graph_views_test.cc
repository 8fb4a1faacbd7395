// Whole runs with the views of the call graph: the cross-reference (--xref) and the JSON file
// (--json), their console lines, their errors, and the JSON checked against its schema.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::runIn;
using testing::sourceText;
using testing::TempDir;
using Lines = std::vector<std::string>;

// Lines joined, each ended by LF.
std::string lfLines(const Lines& lines) {
  // An empty list gives an empty text, and an empty string in the list gives a blank line: {"a",
  // ""} becomes "a\n\n". The last line gets its LF too, so an expected file must end with one.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// MAIN calls INIT, WORK twice and DONE (declared nowhere). WORK calls itself on a continuation
// line, STEP twice and refers to the FUNCTION SCALE; STEP calls LOG. A second INIT is refused,
// its calls of LOG and GONE kept by the graph only; DEAD is reached by nothing.
void writeViewsProgram(const TempDir& dir) {
  dir.write("MAIN.FOR", sourceText({"C     THE MAIN PROGRAM", "      PROGRAM MAIN",
                                    "      CALL INIT", "      CALL WORK(2)", "      CALL DONE",
                                    "      CALL WORK(3)", "      END"}));
  dir.write("UTIL.FOR", sourceText({"      SUBROUTINE INIT",
                                    "      END",
                                    "      SUBROUTINE WORK(N)",
                                    "      IF (N .GT. 0)",
                                    "     &   CALL WORK(N-1)",
                                    "      CALL STEP",
                                    "      X = SCALE(N)",
                                    "      CALL STEP",
                                    "      END",
                                    "      SUBROUTINE STEP",
                                    "      CALL LOG",
                                    "      END",
                                    "      SUBROUTINE LOG",
                                    "      END",
                                    "      SUBROUTINE INIT",
                                    "      CALL LOG",
                                    "      CALL GONE",
                                    "      END",
                                    "      SUBROUTINE DEAD",
                                    "      CALL LOG",
                                    "      END",
                                    "      FUNCTION SCALE(N)",
                                    "      SCALE = N",
                                    "      END"}));
}

// The console of a run without -F, up to the chart's own output line; a test adds one line for
// each view it asks for. The trailing blanks are part of the comparison. Only the second INIT
// brings the warning.
const Lines kViewsConsole = {
    "",
    "Extensions used:       *.for|                  ",
    "Maximum sublevels:  50",
    "Searching for MAIN.FOR            ",
    "Found.",
    "",
    "",
    "Listing all SUBROUTINE calls.",
    "MAIN.FOR    ",
    "UTIL.FOR    ",
    "WARNING: Double SUBROUTINE declaration.",
    "First declaration is used!",
    "SUBROUTINE: INIT",
    "Capitalizing all names...",
    "",
    "Deriving TREE structure",
    "",
    "CALLMAP complete",
    "Output in files: MAIN.TRE            ",
};

const std::string kViewsCrossReference = lfLines({
    "callmap cross-reference of MAIN",
    "FUNCTIONs are reached only by CALL: the run had no -F.",
    "",
    "DEAD SUBROUTINE UTIL.FOR:19 not reached",
    "DEAD calls LOG at UTIL.FOR:20",
    "INIT SUBROUTINE UTIL.FOR:1 reached",
    "INIT called by MAIN at MAIN.FOR:3",
    "INIT SUBROUTINE UTIL.FOR:15 not used",
    "INIT calls LOG at UTIL.FOR:16",
    "INIT calls GONE at UTIL.FOR:17",
    "LOG SUBROUTINE UTIL.FOR:13 reached",
    "LOG called by STEP at UTIL.FOR:11",
    "LOG called by INIT at UTIL.FOR:16",
    "LOG called by DEAD at UTIL.FOR:20",
    "MAIN PROGRAM MAIN.FOR:2 reached",
    "MAIN calls INIT at MAIN.FOR:3",
    "MAIN calls WORK at MAIN.FOR:4 MAIN.FOR:6",
    "MAIN calls DONE at MAIN.FOR:5",
    "SCALE FUNCTION UTIL.FOR:22 not reached",
    "STEP SUBROUTINE UTIL.FOR:10 reached",
    "STEP calls LOG at UTIL.FOR:11",
    "STEP called by WORK at UTIL.FOR:6 UTIL.FOR:8",
    "WORK SUBROUTINE UTIL.FOR:3 reached",
    "WORK calls WORK at UTIL.FOR:5",
    "WORK calls STEP at UTIL.FOR:6 UTIL.FOR:8",
    "WORK called by MAIN at MAIN.FOR:4 MAIN.FOR:6",
    "WORK called by WORK at UTIL.FOR:5",
    "",
    "declared nowhere: DONE called by MAIN at MAIN.FOR:5",
    "declared nowhere: GONE called by INIT at UTIL.FOR:17",
    "not reached: DEAD SUBROUTINE UTIL.FOR:19",
    "not reached: SCALE FUNCTION UTIL.FOR:22",
    "declared more than once: INIT SUBROUTINE UTIL.FOR:1 used",
    "declared more than once: INIT SUBROUTINE UTIL.FOR:15 not used",
});

// One element of the "routines" array, without the comma, which the caller adds for all but the
// last element. The values go in unescaped, so this suits only names that JSON can hold as they
// are.
std::string routineLine(const std::string& name, const std::string& kind, const std::string& file,
                        int line, bool reached, bool used) {
  return "    {\"name\": \"" + name + "\", \"kind\": \"" + kind + "\", \"file\": \"" + file +
         "\", \"line\": " + std::to_string(line) +
         ", \"reached\": " + (reached ? "true" : "false") +
         ", \"used\": " + (used ? "true" : "false") + "}";
}

// One element of the "calls" array, again without its comma. The file and line are those of the
// call, not of the callee's declaration, so they exist for a callee declared nowhere too.
std::string callLine(const std::string& caller, const std::string& callee, const std::string& kind,
                     const std::string& file, int line) {
  return "    {\"caller\": \"" + caller + "\", \"callee\": \"" + callee + "\", \"kind\": \"" +
         kind + "\", \"file\": \"" + file + "\", \"line\": " + std::to_string(line) + "}";
}

// Unlike the cross-reference, the JSON has one element for each call: MAIN's two calls of WORK are
// separate, with DONE between them, because a caller's calls keep their source order. INIT has two
// routine elements but appears once in "declaredMoreThanOnce". This constant is built by
// routineLine and callLine when the program starts and is also checked against the schema by the
// last test.
const std::string kViewsJson = lfLines({
    "{",
    "  \"root\": \"MAIN\",",
    "  \"functionReferences\": false,",
    "  \"routines\": [",
    routineLine("DEAD", "SUBROUTINE", "UTIL.FOR", 19, false, true) + ",",
    routineLine("INIT", "SUBROUTINE", "UTIL.FOR", 1, true, true) + ",",
    routineLine("INIT", "SUBROUTINE", "UTIL.FOR", 15, false, false) + ",",
    routineLine("LOG", "SUBROUTINE", "UTIL.FOR", 13, true, true) + ",",
    routineLine("MAIN", "PROGRAM", "MAIN.FOR", 2, true, true) + ",",
    routineLine("SCALE", "FUNCTION", "UTIL.FOR", 22, false, true) + ",",
    routineLine("STEP", "SUBROUTINE", "UTIL.FOR", 10, true, true) + ",",
    routineLine("WORK", "SUBROUTINE", "UTIL.FOR", 3, true, true),
    "  ],",
    "  \"calls\": [",
    callLine("DEAD", "LOG", "CALL", "UTIL.FOR", 20) + ",",
    callLine("INIT", "LOG", "CALL", "UTIL.FOR", 16) + ",",
    callLine("INIT", "GONE", "CALL", "UTIL.FOR", 17) + ",",
    callLine("MAIN", "INIT", "CALL", "MAIN.FOR", 3) + ",",
    callLine("MAIN", "WORK", "CALL", "MAIN.FOR", 4) + ",",
    callLine("MAIN", "DONE", "CALL", "MAIN.FOR", 5) + ",",
    callLine("MAIN", "WORK", "CALL", "MAIN.FOR", 6) + ",",
    callLine("STEP", "LOG", "CALL", "UTIL.FOR", 11) + ",",
    callLine("WORK", "WORK", "CALL", "UTIL.FOR", 5) + ",",
    callLine("WORK", "STEP", "CALL", "UTIL.FOR", 6) + ",",
    callLine("WORK", "STEP", "CALL", "UTIL.FOR", 8),
    "  ],",
    "  \"declaredNowhere\": [\"DONE\", \"GONE\"],",
    "  \"declaredMoreThanOnce\": [\"INIT\"],",
    "  \"excluded\": []",
    "}",
});

// The schema check of tests/validate_json.py: empty when valid, the reasons when not; the
// validator's exit status 77 (python3-jsonschema missing) makes `available` false.
std::string schemaErrors(const TempDir& dir, const std::string& json, bool& available) {
  // Each call overwrites checked.json and report.txt in the given directory, so one directory can
  // serve several checks one after another.
  dir.write("checked.json", json);
  const std::string report = (dir.path / "report.txt").string();
  // CALLMAP_SOURCE_DIR must be a string literal, since it is joined to its neighbours at compile
  // time. Error output follows standard output into the report because 2>&1 comes after the
  // redirection; the other way round it would miss the file.
  const std::string command = "python3 " CALLMAP_SOURCE_DIR
                              "/tests/validate_json.py " CALLMAP_SOURCE_DIR
                              "/doc/callmap.schema.json " +
                              (dir.path / "checked.json").string() + " > " + report + " 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code itself. A command ended by a signal has
  // no exit code and gets -1, which counts as a failed check, not as a missing validator.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // 127 is the shell's status for a command it cannot find, so a machine without python3 is
  // treated like one without the module.
  available = code != 77 && code != 127;
  std::ifstream in(report);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty result means either valid or not checked, and only `available` tells the two apart. A
  // failure that printed nothing still gives a text, such as "status 1", so that it cannot pass
  // for a valid file.
  return code == 0 || !available ? std::string()
         : text.empty()          ? "status " + std::to_string(code)
                                 : text;
}

// Two runs in one directory: the first, without views, gives the chart to compare with; the second
// asks for both views and must leave that chart as it was.
TEST(GraphViewsTest, CrossReferenceAndJsonOfOneRun) {
  TempDir dir;
  writeViewsProgram(dir);
  ASSERT_EQ(runIn(dir.path, {"main", "-EF"}).status, 0);
  // Read before the second run, which writes MAIN.TRE again.
  const std::string chart = dir.read("MAIN.TRE");

  const auto result = runIn(dir.path, {"main", "--xref", "-EF", "--json"});
  EXPECT_EQ(result.status, 0);
  Lines console = kViewsConsole;
  // The cross-reference's line comes before the JSON's. The view options stand on either side of
  // -EF to show that they may be mixed with the others.
  console.push_back(testing::laterOutputLine("MAIN.XRF"));
  console.push_back(testing::laterOutputLine("MAIN.json"));
  EXPECT_EQ(result.console, consoleLines(console));
  EXPECT_EQ(dir.read("MAIN.XRF"), kViewsCrossReference);
  EXPECT_EQ(dir.read("MAIN.json"), kViewsJson);
  // The chart holds no refused routine's calls and no self-call: it is that of the run without.
  EXPECT_EQ(dir.read("MAIN.TRE"), chart);
}

TEST(GraphViewsTest, FunctionReferencesAndLowerCase) {
  TempDir dir;
  writeViewsProgram(dir);
  // With -F the statement X = SCALE(N) counts as a reference, so SCALE becomes reached through
  // WORK. -L puts the routine names and the output stem in lower case, while the names of the
  // source files stay as they are.
  const auto result = runIn(dir.path, {"main", "-EF", "-F", "-L", "--xref", "--dot"});
  EXPECT_EQ(result.status, 0);
  // The DOT file's line comes before the cross-reference's; -L gives both the stem "main".
  const Lines console = {"",
                         "Extensions used:       *.for|                  ",
                         "Maximum sublevels:  50",
                         "Searching for MAIN.FOR            ",
                         "Found.",
                         "",
                         "Listing all FUNCTION names.",
                         "SCALE" + std::string(15, ' '),
                         "",
                         "Listing all SUBROUTINE & FUNCTION calls.",
                         "MAIN.FOR    ",
                         "UTIL.FOR    ",
                         "WARNING: Double SUBROUTINE declaration.",
                         "First declaration is used!",
                         "SUBROUTINE: INIT",
                         "Decapatalizing all names...",
                         "",
                         "Deriving TREE structure",
                         "",
                         "CALLMAP complete",
                         "Output in files: main.TRE            ",
                         testing::laterOutputLine("main.DOT"),
                         testing::laterOutputLine("main.XRF")};
  EXPECT_EQ(result.console, consoleLines(console));
  // Compared with kViewsCrossReference, the note on FUNCTIONs is gone and only the blank line
  // after the title remains. "references" and "referenced by" lines appear for scale, which also
  // leaves the "not reached" lines; dead stays there alone.
  EXPECT_EQ(dir.read("main.XRF"),
            lfLines({
                "callmap cross-reference of main",
                "",
                "dead SUBROUTINE UTIL.FOR:19 not reached",
                "dead calls log at UTIL.FOR:20",
                "init SUBROUTINE UTIL.FOR:1 reached",
                "init called by main at MAIN.FOR:3",
                "init SUBROUTINE UTIL.FOR:15 not used",
                "init calls log at UTIL.FOR:16",
                "init calls gone at UTIL.FOR:17",
                "log SUBROUTINE UTIL.FOR:13 reached",
                "log called by step at UTIL.FOR:11",
                "log called by init at UTIL.FOR:16",
                "log called by dead at UTIL.FOR:20",
                "main PROGRAM MAIN.FOR:2 reached",
                "main calls init at MAIN.FOR:3",
                "main calls work at MAIN.FOR:4 MAIN.FOR:6",
                "main calls done at MAIN.FOR:5",
                "scale FUNCTION UTIL.FOR:22 reached",
                "scale referenced by work at UTIL.FOR:7",
                "step SUBROUTINE UTIL.FOR:10 reached",
                "step calls log at UTIL.FOR:11",
                "step called by work at UTIL.FOR:6 UTIL.FOR:8",
                "work SUBROUTINE UTIL.FOR:3 reached",
                "work calls work at UTIL.FOR:5",
                "work calls step at UTIL.FOR:6 UTIL.FOR:8",
                "work references scale at UTIL.FOR:7",
                "work called by main at MAIN.FOR:4 MAIN.FOR:6",
                "work called by work at UTIL.FOR:5",
                "",
                "declared nowhere: done called by main at MAIN.FOR:5",
                "declared nowhere: gone called by init at UTIL.FOR:17",
                "not reached: dead SUBROUTINE UTIL.FOR:19",
                "declared more than once: init SUBROUTINE UTIL.FOR:1 used",
                "declared more than once: init SUBROUTINE UTIL.FOR:15 not used",
            }));
}

// Free form: a name on a continuation line, statements after ";", a function's reference of
// itself (its declaration's own name is none), and excluded names kept by the graph.
TEST(GraphViewsTest, FreeFormSitesAndExcludedNames) {
  TempDir dir;
  dir.write("demo.f90", lfLines({"program demo", "  call first(1, &", "       2); call second",
                                 "  call &", "     third(x)", "  y = twice(2.0)", "contains",
                                 "  recursive function twice(x) result(r)", "    real :: x, r",
                                 "    r = x", "    if (x > 1.0) r = twice(x / 2)",
                                 "  end function twice", "end program demo"}));
  // The exclusion list holds two patterns parted by a comma: th* takes THIRD, and Sec?nd takes
  // SECOND with "?" standing for the O. Both match although their letter case differs from that of
  // the capitalized names.
  const auto result =
      runIn(dir.path, {"demo", "--ext=f90", "-F", "--json", "--exclude=th*,Sec?nd"});
  EXPECT_EQ(result.status, 0);
  // The excluded names keep their calls and their place in "declaredNowhere"; "excluded" names
  // them in addition. The stem and the routine names are capitalized, the file name is not.
  EXPECT_EQ(dir.read("DEMO.json"),
            lfLines({
                "{",
                "  \"root\": \"DEMO\",",
                "  \"functionReferences\": true,",
                "  \"routines\": [",
                routineLine("DEMO", "PROGRAM", "demo.f90", 1, true, true) + ",",
                routineLine("TWICE", "FUNCTION", "demo.f90", 8, true, true),
                "  ],",
                "  \"calls\": [",
                callLine("DEMO", "FIRST", "CALL", "demo.f90", 2) + ",",
                callLine("DEMO", "SECOND", "CALL", "demo.f90", 3) + ",",
                callLine("DEMO", "THIRD", "CALL", "demo.f90", 5) + ",",
                callLine("DEMO", "TWICE", "REFERENCE", "demo.f90", 6) + ",",
                callLine("TWICE", "TWICE", "REFERENCE", "demo.f90", 11),
                "  ],",
                "  \"declaredNowhere\": [\"FIRST\", \"SECOND\", \"THIRD\"],",
                "  \"declaredMoreThanOnce\": [],",
                "  \"excluded\": [\"SECOND\", \"THIRD\"]",
                "}",
            }));
  // Here the exclusion does take effect: of DEMO's four callees only FIRST and TWICE are left.
  // TWICE has no line below it, as the chart leaves out its reference to itself.
  EXPECT_EQ(dir.read("DEMO.TRE"),
            testing::fileLines({"Maximum sublevels:  50", " ", " DEMO" + std::string(16, ' '),
                                " | ", " |-FIRST    ", " \\-TWICE (F)"}));
}

// An ENTRY is another name of the routine holding it: calls of it reach that routine, whose
// calls the entry's name shows in the chart.
TEST(GraphViewsTest, EntryLeadsIntoItsRoutine) {
  TempDir dir;
  dir.write("MAIN.FOR", sourceText({"      PROGRAM MAIN", "      CALL ALT", "      END",
                                    "      SUBROUTINE BASE", "      CALL LOG", "      ENTRY ALT",
                                    "      CALL STEP", "      END", "      SUBROUTINE LOG",
                                    "      END", "      SUBROUTINE STEP", "      END"}));
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "--fixed-form", "--xref", "--json"}).status, 0);
  // BASE is reached although nothing calls it by name, and so is LOG, whose call comes before the
  // ENTRY. The calls are listed under BASE alone; ALT has only its "entry of" line and its caller.
  EXPECT_EQ(dir.read("MAIN.XRF"), lfLines({
                                      "callmap cross-reference of MAIN",
                                      "FUNCTIONs are reached only by CALL: the run had no -F.",
                                      "",
                                      "ALT ENTRY MAIN.FOR:6 reached",
                                      "ALT entry of BASE",
                                      "ALT called by MAIN at MAIN.FOR:2",
                                      "BASE SUBROUTINE MAIN.FOR:4 reached",
                                      "BASE calls LOG at MAIN.FOR:5",
                                      "BASE calls STEP at MAIN.FOR:7",
                                      "LOG SUBROUTINE MAIN.FOR:9 reached",
                                      "LOG called by BASE at MAIN.FOR:5",
                                      "MAIN PROGRAM MAIN.FOR:1 reached",
                                      "MAIN calls ALT at MAIN.FOR:2",
                                      "STEP SUBROUTINE MAIN.FOR:11 reached",
                                      "STEP called by BASE at MAIN.FOR:7",
                                      "",
                                  }));
  const std::string json = dir.read("MAIN.json");
  // Written out by hand because routineLine has no "entryOf", a field that the routines of
  // kViewsJson do not carry. The comma and LF at the end are part of the search, since BASE
  // follows ALT in name order.
  const std::string entry =
      "    {\"name\": \"ALT\", \"kind\": \"ENTRY\", \"file\": \"MAIN.FOR\", \"line\": 6, "
      "\"reached\": true, \"used\": true, \"entryOf\": \"BASE\"},\n";
  EXPECT_NE(json.find(entry), std::string::npos) << json;
  bool available = true;
  // Without the validator this comparison holds as well, because schemaErrors then returns an
  // empty text; JsonHoldsToItsSchema is the test that reports the check as skipped.
  EXPECT_EQ(schemaErrors(dir, json, available), "");
}

// A file name may hold a line feed or another control byte; the cross-reference keeps each fact
// on one line, so none of its lines is made up by a file's name.
TEST(GraphViewsTest, ControlBytesOfFileNamesStayOnTheirLine) {
  TempDir dir;
  dir.write("main.f", sourceText({"      PROGRAM MAIN", "      CALL A", "      END"}));
  // The name carries a text in the very form of a cross-reference line, set between line feeds.
  // Written unchanged, it would look like a fact about a routine X that the program never calls.
  dir.write("a\ndeclared nowhere: X called by MAIN at main.f:2\n\t\x7f.f",
            sourceText({"      SUBROUTINE A", "      END"}));
  ASSERT_EQ(runIn(dir.path, {"main", "--ext=f", "--xref"}).status, 0);
  // Each control byte becomes one "?": the first line feed gives one, then line feed, tab and DEL
  // give three in a row. The rest of the name is kept, and ":1" is the line of SUBROUTINE A.
  const std::string place = "a?declared nowhere: X called by MAIN at main.f:2???.f:1";
  EXPECT_EQ(dir.read("MAIN.XRF"),
            lfLines({"callmap cross-reference of MAIN",
                     "FUNCTIONs are reached only by CALL: the run had no -F.", "",
                     "A SUBROUTINE " + place + " reached", "A called by MAIN at main.f:2",
                     "MAIN PROGRAM main.f:1 reached", "MAIN calls A at main.f:2", ""}));
}

// Of a name stored twice (as SUBROUTINE and FUNCTION), calls lead to the declaration the chart
// expands: the first whose block holds a call.
TEST(GraphViewsTest, NameIsUsedByTheDeclarationTheChartExpands) {
  TempDir dir;
  dir.write("MAIN.FOR",
            sourceText({"      PROGRAM MAIN", "      CALL X", "      END", "      SUBROUTINE X",
                        "      END", "      REAL FUNCTION X(I)", "      CALL LOG", "      END",
                        "      SUBROUTINE LOG", "      END"}));
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "--xref"}).status, 0);
  // The FUNCTION is the one used and reached, even without -F, because MAIN gets to it by CALL.
  // LOG is reached only through it, so choosing the SUBROUTINE would change LOG's line too.
  EXPECT_EQ(dir.read("MAIN.XRF"),
            lfLines({"callmap cross-reference of MAIN",
                     "FUNCTIONs are reached only by CALL: the run had no -F.", "",
                     "LOG SUBROUTINE MAIN.FOR:9 reached", "LOG called by X at MAIN.FOR:7",
                     "MAIN PROGRAM MAIN.FOR:1 reached", "MAIN calls X at MAIN.FOR:2",
                     "X SUBROUTINE MAIN.FOR:4 not used", "X FUNCTION MAIN.FOR:6 reached",
                     "X calls LOG at MAIN.FOR:7", "X called by MAIN at MAIN.FOR:2", "",
                     "declared more than once: X SUBROUTINE MAIN.FOR:4 not used",
                     "declared more than once: X FUNCTION MAIN.FOR:6 used"}));
  // LOG below X shows that the chart expanded the FUNCTION, which is the choice the
  // cross-reference has to agree with.
  EXPECT_EQ(dir.read("MAIN.TRE"),
            testing::fileLines({"Maximum sublevels:  50", " ", " MAIN" + std::string(16, ' '),
                                " | ", " \\-X    ", "   \\-LOG    "}));
}

// A view's file that cannot be opened stops the run as the DOT file does: the chart is
// written, the old file kept, the status 1.
TEST(GraphViewsTest, ViewFileThatCannotBeOpenedStopsTheRun) {
  // Each view gets its turn as the one that fails, in a fresh directory, so that no file of an
  // earlier turn can satisfy the checks.
  for (const std::string view : {"XRF", "json", "html"}) {
    TempDir dir;
    testing::writeWorkedExample(dir);
    dir.write("MAIN." + view, "old");
    // The file has to exist before it can be made read-only. The mode stops only a user bound by
    // file permissions; for root the open would succeed and the test would fail.
    ASSERT_EQ(::chmod((dir.path / ("MAIN." + view)).c_str(), 0444), 0);
    // All three views are asked for in every turn, so the run has views to write before the
    // failing one, unless that is the XRF.
    const auto result = runIn(dir.path, {"main", "-EF", "--xref", "--json", "--html"});
    EXPECT_EQ(result.status, 1) << view;
    Lines console = testing::workedExampleConsole();
    console.pop_back();  // no "Output in files:" lines
    console.pop_back();
    console.pop_back();
    // The views are written in the order of the console's lines: XRF, json, html.
    if (view != "XRF") {
      // A failing view does not take back the earlier ones: the XRF is there when json or html
      // fails, and the json when html fails.
      EXPECT_NE(dir.read("MAIN.XRF"), "<missing>") << view;
    }
    if (view == "html") {
      EXPECT_NE(dir.read("MAIN.json"), "<missing>") << view;
    }
    const std::string name = "MAIN." + view;
    // The name is padded to 20 columns: MAIN.XRF has 8 characters and gets 12 blanks, MAIN.json
    // has 9 and gets 11. The subtraction is unsigned, so a name longer than 20 would not work
    // here.
    console.push_back("Error opening file " + name + std::string(20 - name.size(), ' '));
    console.push_back(" ");
    // The stopped run ends with one more CR LF than the joined lines have.
    EXPECT_EQ(result.console, consoleLines(console) + "\r\n") << view;
    EXPECT_EQ(dir.read(name), "old") << view;
    EXPECT_NE(dir.read("MAIN.TRE"), "<missing>") << view;
  }
}

// The sample in doc/ is the bundled example's JSON; it and every JSON file of these tests
// hold to the schema.
TEST(GraphViewsTest, JsonHoldsToItsSchema) {
  // The example is copied so that the run writes its output into the temporary directory and not
  // into the source tree.
  TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(CALLMAP_SOURCE_DIR "/example")) {
    std::filesystem::copy_file(entry.path(), dir.path / entry.path().filename());
  }
  ASSERT_EQ(runIn(dir.path, {"survey", "-EF", "-F", "--json"}).status, 0);
  std::ifstream sample(CALLMAP_SOURCE_DIR "/doc/survey.json", std::ios::binary);
  const std::string sampleText((std::istreambuf_iterator<char>(sample)),
                               std::istreambuf_iterator<char>());
  // An exact comparison of bytes: a change to the JSON format or to the bundled example needs
  // doc/survey.json to be written anew.
  EXPECT_EQ(dir.read("SURVEY.json"), sampleText);

  TempDir views;
  writeViewsProgram(views);
  // This run fills parts of the schema that kViewsJson leaves empty: -F adds a call of kind
  // REFERENCE, and L* puts LOG into "excluded". It has its own directory, apart from the example's
  // sources.
  ASSERT_EQ(runIn(views.path, {"main", "-EF", "-F", "--json", "--callers", "--exclude=L*"}).status,
            0);
  bool available = true;
  for (const std::string& json : {sampleText, kViewsJson, views.read("MAIN.json")}) {
    EXPECT_EQ(schemaErrors(dir, json, available), "");
  }
  // The skip comes last, so the runs and the comparison with the sample are checked even where the
  // validator is missing.
  if (!available) GTEST_SKIP() << "python3-jsonschema is missing: the JSON files are not validated";
}

}  // namespace
}  // namespace callmap
