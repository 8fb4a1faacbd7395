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
  std::vector<std::string> names;  // as stored
  std::string console;             // after the command-line report
  bool stopped = false;
};

PrePass prePass(const Files& files, const std::vector<std::string>& options = {}) {
  TempDir dir;
  for (const auto& [name, lines] : files) dir.write(name, sourceText(lines));
  std::vector<std::string> arguments = {"M", "-F"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  PhaseRun run(dir.path, arguments);
  const std::size_t reportSize = run.console().size();
  for (const auto& file : files) run.ctx.sources.fileNames.push_back(file.first);
  PrePass result;
  result.stopped = run.stops([&] { listFunctionNames(scanOf(run.ctx)); });
  result.texts = run.ctx.functions.functionTexts;
  result.names = run.ctx.functions.functionNames;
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
      EXPECT_TRUE(run.stops([&] { listFunctionNames(scanOf(run.ctx)); })) << c.what;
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

TEST(FunctionPrePassTest, FreeFormStatements) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Names expected;
  } cases[] = {
      {"typed and prefixed heads, in any case",
       {"function f(x) result(y)", "  Integer Function Count_It(n)",
        "pure real(kind=8) function dist(a, b)", "elemental character(len=*) function up(s)",
        "recursive type(node) function walk(t)", "real*8 pure function r8(x)",
        "module class(shape) function area(s)", "double precision function dp(x)"},
       {"F", "COUNT_IT", "DIST", "UP", "WALK", "R8", "AREA", "DP"}},
      {"a head across lines, after a ';' and a label",
       {"real(kind=8) &", "  & function &", "  long_head(x)", "x = 1; integer function semi(i)",
        "10 logical function labelled(l)"},
       {"LONG_HEAD", "SEMI", "LABELLED"}},
      {"interface bodies count",
       {"module m", "  interface", "    module real function mean(x)", "    end function mean",
        "    pure function f(x)", "    end function", "  end interface", "end module"},
       {"MEAN", "F"}},
      {"no heads",
       {"! real function in_comment(x)", "#if 0", "#  define real function not_here(x)",
        "print *, 'real function quoted(x)'", "real function", "subroutine s(x)", "x = function(1)",
        "real x, y(10)", "end function f", "call function_of(x)"},
       {}},
      {"a name longer than 20 characters, kept whole",
       {"integer function a_function_of_26_letters(i)"},
       {"A_FUNCTION_OF_26_LETTERS"}},
  };
  for (const Case& c : cases) {
    const PrePass p = prePass({{"A.f90", c.lines}});
    EXPECT_FALSE(p.stopped) << c.what;
    EXPECT_EQ(p.texts, c.expected) << c.what;
    EXPECT_EQ(p.console, echo(c.expected)) << c.what;
  }
}

TEST(FunctionPrePassTest, FreeAndFixedFormFilesShareTheList) {
  const PrePass p = prePass({{"A.FOR", {"      FUNCTION F(X)", "      FUNCTION G(X)"}},
                             {"B.f90", {"integer function f(x)", "real function h(x)"}}});
  EXPECT_EQ(p.texts, (std::vector<std::string>{"F", "G", "H"}));
  EXPECT_EQ(p.console, echo({"F", "G", "H"}));
}

TEST(FunctionPrePassTest, FreeFormCapacityAsForFixedForm) {
  std::vector<std::string> lines, names;
  for (int i = 1; i <= 501; ++i) {
    names.push_back("F" + std::to_string(i));
    lines.push_back("function " + names.back() + "(x); end function");
  }
  const PrePass full = prePass({{"A.f90", lines}});
  EXPECT_TRUE(full.stopped);
  EXPECT_EQ(full.console, echo(names) + "\r\nMaximum number of FUNCTION names exceeded\r\n\r\n");
}

TEST(FunctionPrePassTest, UnlimitedKeepsNamesWholeAndHasNoCapacity) {
  const std::string long1 = "NORM_OF_THE_RESIDUAL_VECTOR";  // differs from long2 after 20
  const std::string long2 = "NORM_OF_THE_RESIDUAL_MATRIX";
  std::vector<std::string> lines, names;
  for (int i = 1; i <= 501; ++i) {
    names.push_back("F" + std::to_string(i));
    lines.push_back("      FUNCTION " + names.back() + "(X)");
  }
  for (const std::string& name : {long1, long2}) {
    lines.push_back("      REAL FUNCTION " + name + "(X)");
    names.push_back(name);
  }
  const PrePass unlimited = prePass({{"A.FOR", lines}}, {"--unlimited"});
  EXPECT_FALSE(unlimited.stopped);
  EXPECT_EQ(unlimited.texts, names);
  EXPECT_EQ(unlimited.names.back(), long2);
  EXPECT_EQ(unlimited.names.front(), blankFilled("F1", 20));
  std::string echoed = "\r\nListing all FUNCTION names.";
  for (const auto& n : names) echoed += "\r\n" + blankFilled(n, 20);
  EXPECT_EQ(unlimited.console, echoed);

  // Without it the two are one name, the first, cut to 20 characters.
  const PrePass cut = prePass({{"A.FOR", {lines.end() - 2, lines.end()}}});
  EXPECT_EQ(cut.texts, (std::vector<std::string>{long1}));
  EXPECT_EQ(cut.names, (std::vector<std::string>{long1.substr(0, 20)}));
}

}  // namespace
}  // namespace callmap
