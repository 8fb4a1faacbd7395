// Whole runs with --html: the console and the page file's bytes. A page file that cannot be
// replaced is tested with the other views' (graph_views_test.cc), the page in a browser by
// tests/browser/page_test.py.
#include "views/html_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::runIn;
using testing::TempDir;
using testing::writeWorkedExample;
using Lines = std::vector<std::string>;

// The data of the worked example's page: routines in name order (DONE 0, INIT 1, LOG 2, MAIN 3,
// STEP 4, WORK 5) with kind, file, line and reached, each routine's calls as (routine, flags)
// pairs, the tree as (routine, depth, flags, see) per line.
const std::string kWorkedExampleData =
    "{\"command\":\"callmap main -EF --html\",\n"
    "\"files\":[\"MAIN.FOR\",\"UTIL.FOR\"],\n"
    "\"callers\":false,\n"
    "\"functionMarker\":\"(F)\",\n"
    "\"routines\":[\n"
    "[\"DONE\",\"\",-1,0,1],\n"
    "[\"INIT\",\"SUBROUTINE\",1,1,1],\n"
    "[\"LOG\",\"SUBROUTINE\",1,10,1],\n"
    "[\"MAIN\",\"PROGRAM\",0,2,1],\n"
    "[\"STEP\",\"SUBROUTINE\",1,7,1],\n"
    "[\"WORK\",\"SUBROUTINE\",1,3,1]],\n"
    "\"calls\":[\n"
    "[],\n"
    "[],\n"
    "[],\n"
    "[1,0,5,0,0,0],\n"
    "[2,0],\n"
    "[4,0,2,0]],\n"
    "\"tree\":[\n"
    "3,0,0,-1,\n"
    "1,1,0,-1,\n"
    "5,1,0,-1,\n"
    "4,2,0,-1,\n"
    "2,3,0,-1,\n"
    "2,2,0,-1,\n"
    "0,1,0,-1],\n"
    "\"declaredTwice\":[],\n"
    "\"excluded\":[]}";

const std::string kDataMarker = "/*CALLMAP-DATA*/";

// The page: the template with the data in place of its marker.
std::string pageWith(const std::string& data) {
  const std::string page(kHtmlPageTemplate);
  const std::size_t at = page.find(kDataMarker);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(page.find(kDataMarker, at + 1), std::string::npos);
  return page.substr(0, at) + data + page.substr(at + kDataMarker.size());
}

// The data of a page: what stands where the template has its marker.
std::string dataOf(const std::string& page) {
  const std::string templateText(kHtmlPageTemplate);
  const std::size_t at = templateText.find(kDataMarker);
  const std::size_t tail = templateText.size() - at - kDataMarker.size();
  if (page.size() < at + tail) return "<not a page>";
  return page.substr(at, page.size() - at - tail);
}

// A page of the run's files is the template with exactly this data.
void expectPage(const std::string& page, const std::string& data) {
  EXPECT_EQ(dataOf(page), data);
  EXPECT_TRUE(page == pageWith(data)) << "the page is not the template with its data";
}

TEST(HtmlPageTest, WorkedExampleConsoleAndPage) {
  TempDir dir;
  writeWorkedExample(dir);
  const auto result = runIn(dir.path, {"main", "-EF", "--html"});
  EXPECT_EQ(result.status, 0);
  Lines console = testing::workedExampleConsole();
  console.push_back(testing::laterOutputLine("MAIN.html"));
  EXPECT_EQ(result.console, consoleLines(console));
  expectPage(dir.read("MAIN.html"), kWorkedExampleData);

  // The same run writes the same bytes, and replaces an older, longer file.
  const std::string first = dir.read("MAIN.html");
  dir.write("MAIN.html", first + std::string(5000, 'x'));
  EXPECT_EQ(runIn(dir.path, {"main", "-EF", "--html"}).status, 0);
  EXPECT_TRUE(dir.read("MAIN.html") == first);
}

// What the details show comes from the call graph: kinds and places, each routine's calls (its
// call of itself too), reach, the names declared twice (every place, and which one is used) and
// the names excluded; the tree is the chart's, --exclude and --callers included.
TEST(HtmlPageTest, TheDetailsAreTheCallGraphsAndTheTreeIsTheCharts) {
  TempDir dir;
  dir.write("MAIN.FOR",
            testing::sourceText({
                "      PROGRAM MAIN",        // 1
                "      CALL A",              //
                "      CALL XERR",           //
                "      X = F(1)",            //
                "      END",                 // 5
                "      SUBROUTINE A",        // 6
                "      CALL XERR",           //
                "      CALL A",              //
                "      END",                 //
                "      SUBROUTINE A",        // 10: refused; its call of B is in the graph only
                "      CALL B",              //
                "      END",                 //
                "      REAL FUNCTION F(X)",  // 13
                "      CALL B",              //
                "      F = X",               //
                "      END",                 //
                "      SUBROUTINE B",        // 17
                "      END",                 //
                "      SUBROUTINE DEAD",     // 19
                "      CALL XERR",           //
                "      END",                 //
            }));
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "-F", "--exclude=xer*", "--html"}).status, 0);
  const std::string routines =
      // A 0, B 1, DEAD 2, F 3, MAIN 4, XERR 5
      "\"routines\":[\n"
      "[\"A\",\"SUBROUTINE\",0,6,1],\n"
      "[\"B\",\"SUBROUTINE\",0,17,1],\n"
      "[\"DEAD\",\"SUBROUTINE\",0,19,0],\n"
      "[\"F\",\"FUNCTION\",0,13,1],\n"
      "[\"MAIN\",\"PROGRAM\",0,1,1],\n"
      "[\"XERR\",\"\",-1,0,1]],\n"
      "\"calls\":[\n"
      "[5,0,0,0],\n"
      "[],\n"
      "[5,0],\n"
      "[1,0],\n"
      "[0,0,5,0,3,1],\n"
      "[]],\n";
  expectPage(dir.read("MAIN.html"),
             "{\"command\":\"callmap main -EF -F '--exclude=xer*' --html\",\n"
             "\"files\":[\"MAIN.FOR\"],\n"
             "\"callers\":false,\n"
             "\"functionMarker\":\"(F)\",\n" +
                 routines +
                 "\"tree\":[\n"
                 "4,0,0,-1,\n"
                 "0,1,0,-1,\n"
                 "3,1,1,-1,\n"
                 "1,2,0,-1],\n"
                 "\"declaredTwice\":[\n"
                 "[0,[0,6,0,10],0]],\n"
                 "\"excluded\":[\n"
                 "\"XERR\"]}");

  // The callers of B: F and, by a function reference, F's caller MAIN; reach is still counted
  // from the root by calls.
  ASSERT_EQ(runIn(dir.path, {"b", "-EF", "-F", "--callers", "--html", "-L"}).status, 0);
  const std::string page = dir.read("b.html");
  EXPECT_EQ(dataOf(page).substr(0, dataOf(page).find("\"routines\"")),
            "{\"command\":\"callmap b -EF -F --callers --html -L\",\n"
            "\"files\":[\"MAIN.FOR\"],\n"
            "\"callers\":true,\n"
            "\"functionMarker\":\"(f)\",\n");
  EXPECT_EQ(dataOf(page).substr(dataOf(page).find("\"tree\"")),
            "\"tree\":[\n"
            "1,0,0,-1,\n"
            "3,1,0,-1,\n"
            "4,2,1,-1],\n"
            "\"declaredTwice\":[\n"
            "[0,[0,6,0,10],0]],\n"
            "\"excluded\":[]}");
}

TEST(HtmlPageTest, OutputFilesInOrderWithTheirStem) {
  TempDir dir;
  writeWorkedExample(dir);
  const auto result = runIn(dir.path, {"main", "-EF", "--html", "-L", "--dot"});
  EXPECT_EQ(result.status, 0);
  Lines console =
      testing::workedExampleConsole("Decapatalizing all names...", "main.TRE            ");
  console.push_back(testing::laterOutputLine("main.DOT"));
  console.push_back(testing::laterOutputLine("main.html"));
  EXPECT_EQ(result.console, consoleLines(console));
  EXPECT_TRUE(dir.exists("main.html"));
  EXPECT_FALSE(dir.exists("MAIN.html"));
}

// Names and file names reach the page as JSON text, whatever bytes they hold; the script shows
// them as text (tests/browser/page_test.py).
TEST(HtmlPageTest, HostileNamesStayInsideTheirJsonStrings) {
  TempDir dir;
  dir.write("MAIN.FOR", testing::sourceText({"      PROGRAM MAIN", "      CALL Z</SCRIPT><B>",
                                             "      CALL N\xC9", "      END"}));
  dir.write("x<script>&\"'.FOR", testing::sourceText({"      SUBROUTINE Q", "      END"}));
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "--html"}).status, 0);
  const std::string page = dir.read("MAIN.html");
  const std::string data = page.substr(page.find("{\"command\""));
  EXPECT_EQ(data.substr(0, data.find("\n\"routines\"")),
            "{\"command\":\"callmap main -EF --html\",\n"
            "\"files\":[\"MAIN.FOR\",\"x\\u003cscript\\u003e\\u0026\\\"'.FOR\"],\n"
            "\"callers\":false,\n"
            "\"functionMarker\":\"(F)\",");
  EXPECT_EQ(data.substr(data.find("\n\"routines\""),
                        data.find("\n\"calls\"") - data.find("\n\"routines\"")),
            "\n\"routines\":[\n"
            "[\"MAIN\",\"PROGRAM\",0,1,1],\n"
            "[\"N\xC3\x89\",\"\",-1,0,1],\n"
            "[\"Q\",\"SUBROUTINE\",1,1,0],\n"
            "[\"Z\\u003c/SCRIPT\\u003e\\u003cB\\u003e\",\"\",-1,0,1]],");
}

// A routine's call of itself is on the page where the chart shows it: with --prune, in a file
// read by the standard fixed-form rules, as a line that links to the routine's own.
TEST(HtmlPageTest, ACallOfItselfShowsWhereThePrunedChartShowsIt) {
  TempDir dir;
  dir.write("MAIN.FOR", testing::sourceText({"      PROGRAM MAIN", "      CALL R", "      END",
                                             "      RECURSIVE SUBROUTINE R", "      CALL X",
                                             "      CALL R", "      END"}));
  const std::string tree =
      "\"tree\":[\n"
      "0,0,0,-1,\n"
      "1,1,0,-1,\n"
      "2,2,0,-1,\n"
      "1,2,0,1],\n";  // MAIN 0, R 1, X 2
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "--fixed-form", "--prune", "--html"}).status, 0);
  std::string data = dataOf(dir.read("MAIN.html"));
  EXPECT_EQ(data.substr(data.find("\"tree\""), tree.size()), tree);
  // Without --prune the chart and the page leave it out.
  ASSERT_EQ(runIn(dir.path, {"main", "-EF", "--fixed-form", "--html"}).status, 0);
  data = dataOf(dir.read("MAIN.html"));
  EXPECT_EQ(
      data.substr(data.find("\"tree\""), data.find("\"declaredTwice\"") - data.find("\"tree\"")),
      "\"tree\":[\n"
      "0,0,0,-1,\n"
      "1,1,0,-1,\n"
      "2,2,0,-1],\n");
}

}  // namespace
}  // namespace callmap
