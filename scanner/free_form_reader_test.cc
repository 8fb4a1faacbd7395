#include "scanner/free_form_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_context.h"
#include "scanner/line_reader.h"
#include "scanner/statement_reader.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::PhaseRun;
using testing::sourceText;
using testing::TempDir;

struct Handed {
  std::string statement;
  int lineNumber;
  bool operator==(const Handed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Handed& h) {
  return os << "{\"" << h.statement << "\", " << h.lineNumber << "}";
}

// The statements the reader hands over for one free-form file holding these bytes.
std::vector<Handed> statementsOf(const std::string& bytes, bool passOverPlain = false) {
  TempDir dir;
  dir.write("F.f90", bytes);
  PhaseRun run(dir.path, {"F"});
  std::vector<Handed> handed;
  beginFile(scanOf(run.ctx), "F.f90");
  run.ctx.reading.freeForm.passOverPlain = passOverPlain;
  while (nextStatement(run.ctx.reading, run.ctx.console)) {
    handed.push_back({run.ctx.reading.statement, run.ctx.reading.currentLineNumber});
  }
  EXPECT_FALSE(nextStatement(run.ctx.reading, run.ctx.console));
  endFile(scanOf(run.ctx));
  return handed;
}

TEST(FreeFormReaderTest, Statements) {
  const std::string b = "      ";  // columns 1 to 6
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Handed> expected;
  } cases[] = {
      {"capitals, indentation and trailing blanks dropped",
       {"  call solve(a, n)   "},
       {{b + "CALL SOLVE(A, N)", 1}}},
      {"comment lines: blank, empty, '!' lines; a '#' line",
       {"", "   ", "! call a", "   ! call b", "#ifdef X", "x = 1"},
       {{b + "X = 1", 6}}},
      {"'#' counts only as the first character", {"  # x"}, {{b + "# X", 1}}},
      {"a trailing comment", {"call a(x) ! call b"}, {{b + "CALL A(X)", 1}}},
      {"'!' inside constants",
       {"print *, 'a!b', \"c!d\" ! e"},
       {{b + "PRINT *, 'A!B', \"C!D\"", 1}}},
      {"doubled delimiters",
       {"s = 'it''s!' // \"\"\"!\" ! x"},
       {{b + "S = 'IT''S!' // \"\"\"!\"", 1}}},
      {"& joins the next line as it stands",
       {"call f(a, &", "       b)"},
       {{b + "CALL F(A,        B)", 2}}},
      {"a first & on the next line is dropped", {"call fo&", "  &o(x)"}, {{b + "CALL FOO(X)", 2}}},
      {"comment lines between the lines of a statement",
       {"call f(a, & ! first", "", "! more", "#endif", "  & b)"},
       {{b + "CALL F(A,  B)", 5}}},
      {"& inside a comment continues nothing",
       {"x = 1 ! a &", "y = 2"},
       {{b + "X = 1", 1}, {b + "Y = 2", 2}}},
      {"a character constant across the join, '!' and ';' in it",
       {"print *, 'a&", "  &b!c;d' ! e"},
       {{b + "PRINT *, 'AB!C;D'", 2}}},
      {"a constant across the join without a first &",
       {"s = 'ab&", "cd'"},
       {{b + "S = 'ABCD'", 2}}},
      {"';' ends a statement",
       {"a = 1; call b;c = 3"},
       {{b + "A = 1", 1}, {b + "CALL B", 1}, {b + "C = 3", 1}}},
      {"';' in a constant or a comment ends nothing",
       {"s = ';'; t = 2 ! u = 3; v = 4"},
       {{b + "S = ';'", 1}, {b + "T = 2", 1}}},
      {"empty statements are not handed over", {";; x = 1 ;", "  ;"}, {{b + "X = 1", 1}}},
      {"the rest of a line continued",
       {"a = 1; call f(x, &", "  y)"},
       {{b + "A = 1", 1}, {b + "CALL F(X,   Y)", 2}}},
      {"a continuation line ended by ';'",
       {"call f(x, &", "  &y); z = 1"},
       {{b + "CALL F(X, Y)", 2}, {b + "Z = 1", 2}}},
      {"labels are passed over",
       {"100 continue", "90 call report(n)", "  7   x = 1; 8 y = 2"},
       {{b + "CONTINUE", 1}, {b + "CALL REPORT(N)", 2}, {b + "X = 1", 3}, {b + "Y = 2", 3}}},
      {"a label only at the start of a statement", {"x = &", " 100"}, {{b + "X =  100", 2}}},
      {"tabs count as blanks", {"\tcall\ta(x)\t"}, {{b + "CALL A(X)", 1}}},
      {"a lone & continues", {"call f(a, &", "   &   ", "b)"}, {{b + "CALL F(A,    B)", 3}}},
      {"a statement continued at the end of the file",
       {"x = 1", "call f(a, &", "! end"},
       {{b + "X = 1", 1}, {b + "CALL F(A,", 2}}},
      {"only comments", {"! a", "", "#define X"}, {}},
      {"marks past the first 56 and 64 bytes of a line",
       {"s = '" + std::string(60, 'a') + "' // \"" + std::string(70, 'b') + "\" ! c; d"},
       {{b + "S = '" + std::string(60, 'A') + "' // \"" + std::string(70, 'B') + "\"", 1}}},
      {"a line of any length",
       {"call long(" + std::string(200, 'a') + ")"},
       {{b + "CALL LONG(" + std::string(200, 'A') + ")", 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statementsOf(sourceText(c.lines)), c.expected) << c.what;
  }
}

TEST(FreeFormReaderTest, PassesOverPlainStatements) {
  // Plain statements are read to their end, continuation lines, ";" and constants included,
  // and the next statement is handed over with its own line number.
  const std::string b = "      ";
  const std::vector<std::string> lines = {
      "x = 1; call a(x)",         // 1
      "y = 'it''s; &",            // 2
      "  &call b' ; z = f(y, &",  // 3
      "! comment",                // 4
      "      & 2)",               // 5
      "10 do i = 1, n",           // 6
      "  call c",                 // 7
      "end do",                   // 8
      "if (x > 0) then; end if",  // 9
      "if (y) call d",            // 10
      "outer: if (z) call e",     // 11
      "en&",                      // 12
      "&d module m",              // 13
      "w = 2 &",                  // 14
  };
  EXPECT_EQ(statementsOf(sourceText(lines), true),
            (std::vector<Handed>{{b + "CALL A(X)", 1},
                                 {b + "CALL C", 7},
                                 {b + "IF (Y) CALL D", 10},
                                 {b + "OUTER: IF (Z) CALL E", 11},
                                 {b + "END MODULE M", 13}}));
  // Without it every statement is handed over.
  EXPECT_EQ(statementsOf(sourceText(lines)).size(), 13u);
  // Lines passed over a line at a time, and those that end such a run: a long line, a line of
  // tabs, a "#" line, a plain statement continued, the last line without a line feed.
  EXPECT_EQ(statementsOf("x = 1\n  y = " + std::string(60, 'a') + "\n\t\t\n#if A\nz = 2\n" +
                             "w = 3 + &\n  call(1)\nend if\ncall e",
                         true),
            (std::vector<Handed>{{b + "CALL E", 9}}));
  // Comments: a comment line, a trailing comment, one after a closing "&", one that holds
  // what would be a kept word, a constant after the "!".
  EXPECT_EQ(statementsOf("! call a\nx = 1 ! call b\ny = 2 + & ! c\n  call\n"
                         "z = 3 ! 'it''s ; call d\n  if (x) call e ! f\n",
                         true),
            (std::vector<Handed>{{b + "IF (X) CALL E", 6}}));
  // A plain statement's continuation lines, a comment line and a "#" line among them, one that
  // the loop leaves to the reading below (a constant); a statement begun by a line of "&"
  // alone; each statement kept with its own line number.
  EXPECT_EQ(statementsOf("x = a + &\n  call &\n! c\n#if B\n  & b + 'c' // &\n  d\n"
                         "&\ncall g\ncall f(x, &\n  y)\n",
                         true),
            (std::vector<Handed>{{b + "CALL G", 8}, {b + "CALL F(X,   Y)", 10}}));
}

TEST(FreeFormReaderTest, LineEnds) {
  const std::string b = "      ";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Handed> expected;
  } cases[] = {
      {"CR LF", "call a\r\ncall b&\r\n  &c\r\n", {{b + "CALL A", 1}, {b + "CALL BC", 3}}},
      {"last line without LF", "call a\ncall b", {{b + "CALL A", 1}, {b + "CALL B", 2}}},
      {"Ctrl-Z at the end", "call a\n\x1A", {{b + "CALL A", 1}}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(statementsOf(c.bytes), c.expected) << c.what;
}

TEST(FreeFormReaderTest, StatementAcrossTwoBufferFills) {
  // The second line begins 10 bytes before the end of the first fill; the rest of it after
  // the ";" goes on to the third line.
  const std::string first = "! " + std::string(kReadBufferSize - 13, 'x');
  const std::vector<Handed> handed = statementsOf(first + "\nx = 1; call f(a, &\n   &b); call g\n");
  EXPECT_EQ(handed, (std::vector<Handed>{
                        {"      X = 1", 2}, {"      CALL F(A, B)", 3}, {"      CALL G", 3}}));
}

TEST(FreeFormReaderTest, ReadFailureStopsAsForFixedForm) {
  TempDir dir;
  if (!dir.linkUnreadable("BAD.f90")) GTEST_SKIP() << "no unreadable regular file here";
  PhaseRun run(dir.path, {"F"});
  const std::size_t reportSize = run.console().size();
  run.ctx.sources.fileNames = {"BAD.f90"};
  EXPECT_TRUE(run.stops([&] { scanSources(scanOf(run.ctx)); }));
  EXPECT_EQ(run.console().substr(reportSize),
            "\r\nBAD.f90     \r\nError reading file BAD.f90             \r\n"
            "Stop - Program terminated.\r\n\r\n");
}

}  // namespace
}  // namespace callmap
