/*
 * Checks statement assembly on small source files written to a temporary directory, and fixed-form
 * line classification on lines held in memory. The table and the indentation test pass their bytes
 * through statementsOf, which calls beginFile, then nextStatement until it returns false, then
 * endFile, and collects what the reading state holds after each statement. The failure tests call
 * scanSources instead and compare the whole console, since the run must stop there. The
 * classification test needs no file: it gives two reading states the same line and compares what
 * the two classifiers leave in them.
 */
#include "scanner/statement_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::PhaseRun;
using testing::sourceText;
using testing::TempDir;

// One statement as nextStatement left it in the reading state, copied out because the next call
// works on the same state.
struct Handed {
  std::string text;
  int length;
  int lineNumber;
  bool operator==(const Handed&) const = default;
};

// Lets a failed EXPECT_EQ print a statement in the braced form the table is written in.
std::ostream& operator<<(std::ostream& os, const Handed& h) {
  return os << "{\"" << h.text << "\", " << h.length << ", " << h.lineNumber << "}";
}

// The statements the reader hands over for one file holding these bytes.
std::vector<Handed> statementsOf(const std::string& bytes) {
  TempDir dir;
  dir.write("F.FOR", bytes);
  PhaseRun run(dir.path, {"F"});
  std::vector<Handed> handed;
  beginFile(scanOf(run.ctx), "F.FOR");
  while (nextStatement(run.ctx.reading, run.ctx.console)) {
    const ReadingState& r = run.ctx.reading;
    EXPECT_EQ(r.currentFileName, "F.FOR               ");
    handed.push_back(
        {r.statement, static_cast<std::int32_t>(r.statement.size()), r.currentLineNumber});
  }
  endFile(scanOf(run.ctx));
  return handed;
}

TEST(StatementReaderTest, Statements) {
  // Fills columns 7 to 72 exactly, so joined lines leave no gap between their pieces.
  const std::string full66(66, 'Q');
  std::vector<std::string> twenty = {"      " + full66};
  // Column 6 takes the letters A to S, which makes these 19 lines continuations of the first.
  for (int i = 0; i < 19; ++i) twenty.push_back("     " + std::string(1, 'A' + i) + full66);
  const std::string seq = std::string(57, ' ') + "SEQ00010";  // columns 73-80

  // Expected lengths include the six leading columns: "CALL F(A," has 9 characters and "B)" adds
  // 2, so 6 + 9 + 2 = 17. A first line whose text ends in column 7 keeps a blank in column 8, so a
  // lone X gives 8, while a C joined to a blank first line gives 7.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Handed> expected;
  } cases[] = {
      {"comment lines only", {"C X", "c     CALL Y"}, {}},
      {"a comment first line is no declaration", {"C     SUBROUTINE X"}, {}},
      {"star in column 1 begins a statement", {"*     X = 1"}, {{"*     X = 1", 11, 0}}},
      {"0 in column 6 continues", {"      CALL F(A,", "     0B)"}, {{"      CALL F(A,B)", 17, 1}}},
      {"a blank line ends the statement; continuations join an empty one",
       {"      X = A +", "     1B", "", "     2C"},
       {{"      X = A +B", 14, 2}, {"      C", 7, 3}}},
      {"first line with a non-blank column 6", {"     1X = 1"}, {{"     1X = 1", 11, 0}}},
      {"capitals, quoted text included",
       {"      call msg('done')"},
       {{"      CALL MSG('DONE')", 22, 0}}},
      {"sequence numbers never reach a statement",
       {"      CALL F(A," + std::string(57, ' ') + "SEQ00010",
        "     1B)" + std::string(64, ' ') + "SEQ00020"},
       {{"      CALL F(A,B)", 17, 1}}},
      {"no blank between continuation pieces",
       {"      X = A +", "     1   B   "},
       {{"      X = A +B", 14, 1}}},
      {"a first line ending in column 7 keeps column 8",
       {"      X", "     1=1"},
       {{"      X =1", 10, 1}}},
      {"one character in column 7", {"      X"}, {{"      X ", 8, 0}}},
      {"an empty line is a statement of one blank", {""}, {{"       ", 7, 0}}},
      {"a blank continuation appends one blank",
       {"      CALL", "     1"},
       {{"      CALL ", 11, 1}}},
      {"text moved to column 7", {"99       X = 1"}, {{"99    X = 1", 11, 0}}},
      {"text of a blank first line moved to column 7 from its continuation",
       {"      ", "     1   x = 1"},
       {{"      X = 1", 11, 1}}},
      {"tab in columns 1 to 6", {"\tCALL X"}, {{"\tCALL X ", 8, 0}}},
      {"line number: comment lines follow the statement",
       {"      A = 1", "      B = 2", "      C = 3", "      D = 4", "      CALL E", "C", "C",
        "      F = 6"},
       {{"      A = 1", 11, 1},
        {"      B = 2", 11, 2},
        {"      C = 3", 11, 3},
        {"      D = 4", 11, 4},
        {"      CALL E", 12, 7},
        {"      F = 6", 11, 7}}},
      {"line number: the next statement follows at once",
       {"      A = 1", "      B = 2", "      C = 3", "      D = 4", "      CALL E", "      F = 6"},
       {{"      A = 1", 11, 1},
        {"      B = 2", 11, 2},
        {"      C = 3", 11, 3},
        {"      D = 4", 11, 4},
        {"      CALL E", 12, 5},
        {"      F = 6", 11, 5}}},
      {"leading comment lines are counted",
       {"C one", "C two", "      X=1", "      Y=2"},
       {{"      X=1", 9, 3}, {"      Y=2", 9, 3}}},
      {"a statement of 20 full lines is handed over whole", twenty, {}},
      {"a final statement without END",
       {"      SUBROUTINE S", "      CALL X"},
       {{"      SUBROUTINE S", 18, 1}, {"      CALL X", 12, 1}}},
  };
  for (Case& c : cases) {
    // The long case is found by its lines, and its empty expectation is filled in here: 6 + 20 *
    // 66 = 1326 characters, with the last of the 20 lines numbered 19.
    if (c.lines == twenty) {
      std::string text = "      " + full66;
      for (int i = 0; i < 19; ++i) text += full66;
      c.expected = {{text, 1326, 19}};
    }
    EXPECT_EQ(statementsOf(sourceText(c.lines)), c.expected) << c.what;
  }
}

TEST(StatementReaderTest, EmptyFileEchoesItsNameOnly) {
  TempDir dir;
  dir.write("EMPTY.FOR", "");
  PhaseRun run(dir.path, {"F"});
  // What the console holds before the file is begun is cut off below, leaving only the echo to
  // compare.
  const std::string before = run.console();
  beginFile(scanOf(run.ctx), "EMPTY.FOR");
  EXPECT_FALSE(nextStatement(run.ctx.reading, run.ctx.console));
  // The line break comes before the name and none follows it; the name is blank-filled to 12
  // characters.
  EXPECT_EQ(run.console().substr(before.size()), "\r\nEMPTY.FOR   ");
}

const std::vector<std::string> kReport = {"", "Extensions used: *.029|" + std::string(24, ' '),
                                          "Maximum sublevels:  50"};

// Puts the report in front of a test's own lines, because the failure tests compare the console
// from its beginning.
std::vector<std::string> withReport(std::vector<std::string> lines) {
  lines.insert(lines.begin(), kReport.begin(), kReport.end());
  return lines;
}

TEST(StatementReaderTest, OpenFailureStops) {
  TempDir dir;
  PhaseRun run(dir.path, {"F"});
  // No such file is written to the directory, so the name is echoed and the open then fails.
  run.ctx.sources.fileNames = {"GONE.FOR"};
  EXPECT_TRUE(run.stops([&] { scanSources(scanOf(run.ctx)); }));
  EXPECT_EQ(run.console(),
            consoleLines(
                withReport({"GONE.FOR    ", "Error opening file GONE.FOR            ", " ", ""})));
}

TEST(StatementReaderTest, ReadFailureStops) {
  TempDir dir;
  // GTEST_SKIP leaves the test here, so nothing below runs where such a file cannot be set up.
  if (!dir.linkUnreadable("BAD.FOR")) GTEST_SKIP() << "no unreadable regular file here";
  PhaseRun run(dir.path, {"F"});
  run.ctx.sources.fileNames = {"BAD.FOR"};
  EXPECT_TRUE(run.stops([&] { scanSources(scanOf(run.ctx)); }));
  // Unlike the open failure, this report ends with the "Stop" line. The name appears twice at
  // different widths: 12 characters in the echo, 20 in the message.
  EXPECT_EQ(run.console(),
            consoleLines(withReport({"BAD.FOR     ", "Error reading file BAD.FOR             ",
                                     "Stop - Program terminated.", ""})));
}

// Random lines of every length up to 90, of blanks, letters, digits, tabs, quotes, "!" and the
// continuation marks, with and without a constant left open: the one-pass classification gives
// each the kind, the text and the open constant that every test gives.
TEST(StatementReaderTest, OnePassClassificationAgreesWithEveryTest) {
  const std::string bytes = "    Xx1$&\t!'\"C";
  // The fixed seed repeats the same lines on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(26);
  std::uniform_int_distribution<std::size_t> byte(0, bytes.size() - 1);
  for (int n = 0; n < 20000; ++n) {
    // Lengths above 80 are included because classification also cuts the text to 80 bytes.
    std::string line(std::uniform_int_distribution<std::size_t>(0, 90)(random), ' ');
    const int marks = std::uniform_int_distribution<int>(0, 4)(random);
    // Mostly blanks and letters, with a few other bytes: the lines most code holds, and the
    // others.
    for (char& c : line) c = byte(random) < 5 ? ' ' : 'X';
    const std::size_t indent = std::uniform_int_distribution<std::size_t>(0, 80)(random);
    // Blanks out the start of the line without changing its length; the indent is clamped because
    // it may exceed a short line. The marks are placed afterwards, so they can fall inside the
    // indentation, column 6 included.
    line.replace(0, std::min(indent, line.size()), std::min(indent, line.size()), ' ');
    // An empty line is left out because size() - 1 would wrap around.
    for (int m = 0; m < marks && !line.empty(); ++m) {
      line[std::uniform_int_distribution<std::size_t>(0, line.size() - 1)(random)] =
          bytes[byte(random)];
    }
    if (!line.empty() && isFixedFormCommentMark(line[0])) continue;  // known before the call
    for (const char open : {'\0', '\'', '"'}) {
      // Both states are new for each delimiter, since classification changes the text and the open
      // delimiter it is given.
      ReadingState onePass;
      ReadingState everyTest;
      onePass.lineText = everyTest.lineText = line;
      onePass.openDelimiter = everyTest.openDelimiter = open;
      const LineKind kind = classifyUnmarkedFixedFormLine(onePass);
      EXPECT_EQ(kind, classifyFixedFormLineFully(everyTest)) << line;
      // Compares characters, not addresses: after tab expansion each text may lie in its own
      // state's tabLine.
      EXPECT_EQ(onePass.lineText, everyTest.lineText) << line;
      EXPECT_EQ(onePass.openDelimiter, everyTest.openDelimiter) << line;
    }
  }
}

// An indented text is found in sixteen or eight columns at once where the line holds them: at
// every indentation, in lines of every length, the text begins the statement in column 7.
TEST(StatementReaderTest, IndentedTextAtEveryDepth) {
  std::string file;
  std::vector<std::string> expected;
  for (std::size_t indent = 0; indent <= 66; ++indent) {
    for (const std::string& text : {std::string("X"), std::string("X = 1"),
                                    std::string("CALL SOLVE(A, B, C, D, E, F, G, H, I)")}) {
      // Leaves out text that would run past the last text column and be cut. "X = 1" still fits at
      // indent 61, where it ends in column 72.
      if (kTextStart + indent + text.size() > kLastTextColumn) continue;
      // The label fills columns 1 to 6 and leaves column 6 blank, so each line begins a statement
      // of its own.
      const std::string line = "99    " + std::string(indent, ' ') + text;
      // Trailing blanks up to column 80 must not change the statement, so both forms expect the
      // same text.
      for (const std::string& shown : {line, blankFilled(line, 80)}) {
        // Only "X" at indent 0 ends in column 7 and keeps a blank after it; at indent 1 it moves
        // there from column 8 and keeps none.
        file += shown + "\n";
        // A text ending in column 7 keeps the blank of column 8.
        expected.push_back("99    " + text + (indent + text.size() == 1 ? " " : ""));
      }
    }
  }
  std::vector<std::string> texts;
  for (const Handed& h : statementsOf(file)) texts.push_back(h.text);
  EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace callmap
