#include "scanner/function_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::PhaseRun;
using testing::sourceText;
using testing::TempDir;

using Files = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct PrePass {
  std::vector<std::string> texts;  // full names, in list order
  std::string console;             // after the command-line report
  bool stopped = false;
};

PrePass prePass(const Files& files) {
  TempDir dir;
  for (const auto& [name, lines] : files) dir.write(name, sourceText(lines));
  PhaseRun run(dir.path, {"M", "-F"});
  const std::size_t reportSize = run.console().size();
  for (const auto& file : files) run.ctx.sources.fileNames.push_back(file.first);
  PrePass result;
  result.stopped = run.stops([&] { listFunctionNames(run.ctx); });
  result.texts = run.ctx.functions.functionTexts;
  EXPECT_EQ(run.ctx.functions.functionNames.size(), result.texts.size());
  if (!result.stopped) {
    EXPECT_EQ(run.ctx.functions.functionNames.size(), result.texts.size());
  }
  result.console = run.console().substr(reportSize);
  return result;
}

std::string echo(const std::vector<std::string>& names) {
  std::string bytes = "\r\nListing all FUNCTION names.";
  for (const auto& n : names) bytes += "\r\n" + blankFilled(n.substr(0, 20), 20);
  return bytes;
}

TEST(FunctionPrePassTest, Lines) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Names expected;
  } cases[] = {
      {"typed, in either case",
       {"      REAL FUNCTION AREA (R)", "      real function area(r)"},
       {"AREA"}},
      {"untyped at column 7", {"      FUNCTION F(X)"}, {"F"}},
      {"keyword at column 24", {"      DOUBLE PRECISION FUNCTION DPF(X)"}, {"DPF"}},
      {"keyword at column 25", {"      DOUBLE PRECISION  FUNCTION DPF(X)"}, {}},
      {"type word with a length",
       {"      CHARACTER*20 FUNCTION NAMEF(I)", "      INTEGER*2 FUNCTION IF2(I)"},
       {"NAMEF", "IF2"}},
      {"( only on the continuation line", {"      REAL FUNCTION F", "     1(X)"}, {}},
      {"no FUNCTION", {"      SUBROUTINE S(X)", "      X = Y(1)"}, {}},
      {"type word not at column 7", {"        REAL FUNCTION R(X)"}, {}},
      {"comment line", {"C     REAL FUNCTION OLD(X)", "c     FUNCTION OLD2(X)"}, {}},
      {"star in column 1 is no comment", {"*     REAL FUNCTION OLD(X)"}, {"OLD"}},
      {"an array named FUNCTION", {"      REAL X, FUNCTION (5)"}, {}},
      {"names agreeing in 20 characters are one",
       {"      FUNCTION ABCDEFGHIJKLMNOPQRSTUV(X)", "      FUNCTION ABCDEFGHIJKLMNOPQRSTWX(X)"},
       {"ABCDEFGHIJKLMNOPQRSTUV"}},
      {"columns 73 to 80 keep their case",
       {"      FUNCTION F(X)" + std::string(53, ' ') + "function"},
       {"F"}},
  };
  for (const Case& c : cases) {
    const PrePass p = prePass({{"A.FOR", c.lines}});
    EXPECT_FALSE(p.stopped) << c.what;
    EXPECT_EQ(p.texts, c.expected) << c.what;
    EXPECT_EQ(p.console, echo(c.expected)) << c.what;
  }
}

TEST(FunctionPrePassTest, SameFunctionInTwoFilesIsStoredOnce) {
  const PrePass p = prePass({{"A.FOR", {"      FUNCTION F(X)", "      FUNCTION G(X)"}},
                             {"B.FOR", {"      INTEGER FUNCTION F(X)"}}});
  EXPECT_EQ(p.texts, (std::vector<std::string>{"F", "G"}));
  EXPECT_EQ(p.console, echo({"F", "G"}));
}

TEST(FunctionPrePassTest, MissingNameStopsWithTheSourceLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int lineNumber;
  } cases[] = {
      {"name on the continuation line", {"C", "      CHARACTER*(*) FUNCTION", "     1UP(S)"}, 2},
      {"name not ended by column 72", {"      FUNCTION " + std::string(57, 'A') + "(X)"}, 1},
  };
  for (const Case& c : cases) {
    const PrePass p = prePass({{"A.FOR", c.lines}});
    EXPECT_TRUE(p.stopped) << c.what;
    std::string line = blankFilled(c.lines[c.lineNumber - 1], 80);
    for (std::size_t i = 0; i < 72; ++i) line[i] = toCapital(line[i]);
    EXPECT_EQ(p.console,
              "\r\nListing all FUNCTION names.\r\nFUNCTION NAME NOT FOUND\r\nFILE: "
              "A.FOR               \r\nLINE#           " +
                  std::to_string(c.lineNumber) + ": " + line.substr(0, 60) + "\r\n" +
                  line.substr(60) + "\r\n \r\n\r\n")
        << c.what;
  }
}

// Lines without the letters "FU" are passed over in the read buffer, only counted: the line
// number of the report stays right over many reads, with "FU" in other lines, CR LF line ends
// and long lines.
TEST(FunctionPrePassTest, LineNumberAfterManyLinesPassedOver) {
  const std::string bad = "      CHARACTER*(*) FUNCTION";
  struct Case {
    const char* what;
    std::string line;  // repeated before the bad line
    std::string end;   // each line's end
  } cases[] = {
      {"plain lines", "      X = A(I) + B(J)", "\n"},
      {"FU in other lines", "C     fUNNY: X = FU(1) + 2", "\n"},
      {"CR LF line ends", "      X = A(I) + B(J)", "\r\n"},
      {"long lines", "      X = " + std::string(150, 'Q'), "\n"},
      {"empty lines", "", "\n"},
  };
  for (const Case& c : cases) {
    for (const int before : {0, 1, 5000, 20011}) {
      std::string bytes;
      for (int i = 0; i < before; ++i) bytes += c.line + c.end;
      bytes += bad + c.end + "     1UP(S)" + c.end;
      TempDir dir;
      dir.write("A.FOR", bytes);
      PhaseRun run(dir.path, {"M", "-F"});
      run.ctx.sources.fileNames.push_back("A.FOR");
      EXPECT_TRUE(run.stops([&] { listFunctionNames(run.ctx); })) << c.what;
      EXPECT_NE(
          run.console().find("LINE# " + std::string(11 - std::to_string(before + 1).size(), ' ') +
                             std::to_string(before + 1) + ": "),
          std::string::npos)
          << c.what << " " << before;
    }
  }
}

TEST(FunctionPrePassTest, FiveHundredNamesFitAndTheNextIsEchoedThenStops) {
  std::vector<std::string> lines, names;
  for (int i = 1; i <= 501; ++i) {
    names.push_back("F" + std::to_string(i));
    lines.push_back("      FUNCTION " + names.back() + "(X)");
  }
  std::vector<std::string> first500(lines.begin(), lines.end() - 1);
  const PrePass fits = prePass({{"A.FOR", first500}});
  EXPECT_FALSE(fits.stopped);
  EXPECT_EQ(fits.texts.size(), 500u);

  const PrePass full = prePass({{"A.FOR", lines}});
  EXPECT_TRUE(full.stopped);
  EXPECT_EQ(full.console, echo(names) + "\r\nMaximum number of FUNCTION names exceeded\r\n\r\n");
}

}  // namespace
}  // namespace callmap
