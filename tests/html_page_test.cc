// Whole runs with --html: the console, the page file's bytes, and the file's failures. The page
// in a browser is tested by tests/browser/page_test.py.
#include "views/html_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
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

const std::string b12(12, ' ');
const std::string b11(11, ' ');

// The data of the worked example's page: routines in name order (DONE 0, INIT 1, LOG 2, MAIN 3,
// STEP 4, WORK 5), each routine's calls as (routine, flags) pairs, the tree as (routine, depth,
// flags, see) per line.
const std::string kWorkedExampleData =
    "{\"command\":\"callmap main -EF --html\",\n"
    "\"files\":[\"MAIN.FOR\",\"UTIL.FOR\"],\n"
    "\"callers\":false,\n"
    "\"functionMarker\":\"(F)\",\n"
    "\"routines\":[\n"
    "[\"DONE\",\"\",-1,0,1],\n"
    "[\"INIT\",\"SUBROUTINE\",-1,0,1],\n"
    "[\"LOG\",\"SUBROUTINE\",-1,0,1],\n"
    "[\"MAIN\",\"PROGRAM\",-1,0,1],\n"
    "[\"STEP\",\"SUBROUTINE\",-1,0,1],\n"
    "[\"WORK\",\"SUBROUTINE\",-1,0,1]],\n"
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

// The page: the template with the data in place of its marker.
std::string pageWith(const std::string& data) {
  const std::string page(kHtmlPageTemplate);
  const std::string marker = "/*CALLMAP-DATA*/";
  const std::size_t at = page.find(marker);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(page.find(marker, at + 1), std::string::npos);
  return page.substr(0, at) + data + page.substr(at + marker.size());
}

TEST(HtmlPageTest, WorkedExampleConsoleAndPage) {
  TempDir dir;
  writeWorkedExample(dir);
  const auto result = runIn(dir.path, {"main", "-EF", "--html"});
  EXPECT_EQ(result.status, 0);
  Lines console = testing::workedExampleConsole();
  console.push_back(std::string(17, ' ') + "MAIN.html" + b11);
  EXPECT_EQ(result.console, consoleLines(console));
  EXPECT_EQ(dir.read("MAIN.html"), pageWith(kWorkedExampleData));

  // The same run writes the same bytes, and replaces an older, longer file.
  const std::string first = dir.read("MAIN.html");
  dir.write("MAIN.html", first + std::string(5000, 'x'));
  EXPECT_EQ(runIn(dir.path, {"main", "-EF", "--html"}).status, 0);
  EXPECT_EQ(dir.read("MAIN.html"), first);
}

TEST(HtmlPageTest, OutputFilesInOrderWithTheirStem) {
  TempDir dir;
  writeWorkedExample(dir);
  const auto result = runIn(dir.path, {"main", "-EF", "--html", "-L", "--dot"});
  EXPECT_EQ(result.status, 0);
  Lines console =
      testing::workedExampleConsole("Decapatalizing all names...", "main.TRE            ");
  console.push_back(std::string(17, ' ') + "main.DOT" + b12);
  console.push_back(std::string(17, ' ') + "main.html" + b11);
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
            "[\"MAIN\",\"PROGRAM\",-1,0,1],\n"
            "[\"N\xC3\x89\",\"\",-1,0,1],\n"
            "[\"Q\",\"SUBROUTINE\",-1,0,0],\n"
            "[\"Z\\u003c/SCRIPT\\u003e\\u003cB\\u003e\",\"\",-1,0,1]],");
}

// As for the chart and the DOT file: an old file that cannot be replaced is kept, and the run
// stops with status 1 and no completion lines.
TEST(HtmlPageTest, FailuresStopWithoutCompletionLines) {
  namespace fs = std::filesystem;
  Lines untilTree = testing::workedExampleConsole();
  untilTree.resize(13);
  static const std::string kOldPage = "<!DOCTYPE html>\n";
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::string message;
    bool keptAsItWas;
  } cases[] = {
      {"directory", [](const TempDir& d) { fs::create_directory(d.path / "MAIN.html"); },
       "Error opening file ", false},
      {"read-only file, kept as it was",
       [](const TempDir& d) {
         d.write("MAIN.html", kOldPage);
         fs::permissions(d.path / "MAIN.html",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "Error opening file ", true},
      {"FIFO without a reader",
       [](const TempDir& d) { ::mkfifo((d.path / "MAIN.html").c_str(), 0666); },
       "Error opening file ", false},
      {"full device",
       [](const TempDir& d) { fs::create_symlink("/dev/full", d.path / "MAIN.html"); },
       "Error writing file ", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeWorkedExample(dir);
    c.prepare(dir);
    const auto result = runIn(dir.path, {"MAIN", "-EF", "--html"});
    EXPECT_EQ(result.status, 1) << c.what;
    Lines console = untilTree;
    console.push_back(c.message + "MAIN.html" + b11);
    console.push_back(" ");
    console.push_back("");
    EXPECT_EQ(result.console, consoleLines(console)) << c.what;
    if (c.keptAsItWas) {
      EXPECT_EQ(dir.read("MAIN.html"), kOldPage) << c.what;
    }
  }
}

}  // namespace
}  // namespace callmap
