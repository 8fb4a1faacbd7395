#include "driver/run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command_line_report.h"
#include "driver/run_context.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::runIn;
using testing::TempDir;

const std::vector<std::string> kUsageLines = {
    "CALLMAP derives the (active) subroutine structure",
    "and plots the tree chart in a <program>.TRE file.",
    "Active means that comment lines are left out.",
    "",
    "Syntax:",
    "CALLMAP [program name] [-E[0/Q/F]] [-N#] [-F] [-S] [-R] [-L]",
    "",
    "  -E defines file-extensions (default only *.029).",
    "     -E0 includes *.029",
    "     -EF includes *.FOR",
    "     -EQ includes *.Q",
    "     -E0FQ includes all",
    "  -N# defines maximum number of sublevels.",
    "     # can be 0-9 (0 = calls in main only)",
    "  -F  includes calls to FUNCTIONS.",
    "  -S  defines the use of extra spacings.",
    "  -R  defines rectangular/neat lines (for WP).",
    "  -L  forces the use of lower case characters",
    "      for all names (default is CAPITALS).",
    "",
    "For more information contact your dealer (Quil).",
};

TEST(CommandLineTest, NoArgumentWritesTheUsageTextAndNothingElse) {
  TempDir dir;
  const auto result = runIn(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, consoleLines(kUsageLines));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(CommandLineTest, ProgramNameLength) {
  TempDir dir;
  for (const std::string name : {"", "NINECHARS", "MUCHTOOLONGFORANAME"}) {
    const auto result = runIn(dir.path, {name, "-EF"});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.console, "Program-name wrong\r\n") << name;
  }
  const auto accepted = runIn(dir.path, {"EIGHTCHR"});
  EXPECT_NE(accepted.console, "Program-name wrong\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

struct Parsed {
  RunOptions options;
  std::string report;
};

// Phase 1 alone on a fresh context.
Parsed parse(const std::vector<std::string>& args) {
  RunContext ctx;
  ctx.arguments = args;
  ctx.console.isConsole = true;
  EXPECT_EQ(readCommandLine(ctx), CommandLineRequest::kRun);
  writeOptionReport(ctx);
  return {ctx.options, ctx.console.bytes};
}

TEST(CommandLineTest, Options) {
  const std::string blanks6(6, ' ');
  struct Case {
    std::vector<std::string> args;
    std::string extensions;  // extensionList
    std::string patterns;    // patternList without its last 12 blanks
    int maxSublevels;
    bool box = false, spacing = false, capitals = true, functions = false;
  } cases[] = {
      {{"main"},
       ".029" + std::string(16, ' '),
       "*.029|" + std::string(12, ' '),
       50,
       false,
       false,
       true,
       false},
      {{"main", "-EF"}, "    .FOR.for        ", blanks6 + "*.for|" + blanks6, 50},
      {{"main", "-e0q"}, ".029        .Q  .q  ", "*.029|" + blanks6 + "*.q|  ", 50},
      {{"main", "-EQ0"}, ".029        .Q  .q  ", "*.029|" + blanks6 + "*.q|  ", 50},
      {{"main", "-EF", "-E0"}, ".029" + std::string(16, ' '), "*.029|" + std::string(12, ' '), 50},
      {{"main", "-E0FQX"}, ".029.FOR.for.Q  .q  ", "*.029|*.for|*.q|  ", 50},
      {{"main", "-EX"}, std::string(20, ' '), std::string(18, ' '), 50},
      {{"main", "-E"}, std::string(20, ' '), std::string(18, ' '), 50},
      {{"main", "-E Q"}, std::string(12, ' ') + ".Q  .q  ", std::string(12, ' ') + "*.q|  ", 50},
      {{"main", "-N0"}, ".029" + std::string(16, ' '), "*.029|" + std::string(12, ' '), 0},
      {{"main", "-n5"}, ".029" + std::string(16, ' '), "*.029|" + std::string(12, ' '), 5},
      {{"main", "-N12"}, ".029" + std::string(16, ' '), "*.029|" + std::string(12, ' '), 1},
      {{"main", "-N"}, ".029" + std::string(16, ' '), "*.029|" + std::string(12, ' '), 50},
      {{"main", "-NX"}, ".029" + std::string(16, ' '), "*.029|" + std::string(12, ' '), 50},
      {{"main", "-Rxyz", "-Sabc", "-Lq", "-Fr"},
       ".029" + std::string(16, ' '),
       "*.029|" + std::string(12, ' '),
       50,
       true,
       true,
       false,
       true},
      {{"main", "-r", "-s", "-l", "-f"},
       ".029" + std::string(16, ' '),
       "*.029|" + std::string(12, ' '),
       50,
       true,
       true,
       false,
       true},
      {{"main", "R", "S", "-X", "--", "-", "N5", "x-F"},
       ".029" + std::string(16, ' '),
       "*.029|" + std::string(12, ' '),
       50},
      // An eighth argument is ignored, even when it is an option.
      {{"main", "a", "b", "c", "d", "e", "f", "-F"},
       ".029" + std::string(16, ' '),
       "*.029|" + std::string(12, ' '),
       50},
      {{"main", "a", "b", "c", "d", "e", "-F"},
       ".029" + std::string(16, ' '),
       "*.029|" + std::string(12, ' '),
       50,
       false,
       false,
       true,
       true},
      // -F alone is the program name.
      {{"-F"}, ".029" + std::string(16, ' '), "*.029|" + std::string(12, ' '), 50},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    const Parsed p = parse(c.args);
    const RunOptions& o = p.options;
    EXPECT_EQ(o.extensionList, c.extensions) << what;
    EXPECT_EQ(o.patternList, c.patterns + std::string(12, ' ')) << what;
    EXPECT_EQ(o.maxSublevels, c.maxSublevels) << what;
    EXPECT_EQ(o.verticalString, c.box ? "\xB3 " : "| ") << what;
    EXPECT_EQ(o.branchString, c.box ? "\xC3\xC4" : "|-") << what;
    EXPECT_EQ(o.lastBranchString, c.box ? "\xC0\xC4" : "\\-") << what;
    EXPECT_EQ(o.extraSpacing, c.spacing) << what;
    EXPECT_EQ(o.capitals, c.capitals) << what;
    EXPECT_EQ(o.includeFunctions, c.functions) << what;
    EXPECT_EQ(p.report, "\r\nExtensions used: " + o.patternList + "\r\nMaximum sublevels: " +
                            (c.maxSublevels < 10 ? "  " : " ") + std::to_string(c.maxSublevels))
        << what;
  }
}

TEST(CommandLineTest, ProgramNameKeepsItsCaseAndLength) {
  const Parsed p = parse({"Main"});
  EXPECT_EQ(p.options.programName, "Main" + std::string(16, ' '));
  EXPECT_EQ(p.options.programNameLength, 4);
}

// The usage text followed by one line for each long option.
const std::vector<std::string> kLongOptionLines = {
    "  --fixed-form   reads the sources by the standard fixed-form rules.",
    "  --dot          also writes the call graph as a Graphviz file <program>.DOT.",
    "  --utf8         with -R, writes the line characters in UTF-8.",
    "  --prune        shows each routine's calls once, then refers to their line.",
    "  --xref         also writes the routines' cross-reference, <program>.XRF.",
    "  --json         also writes the call graph for scripts, <program>.json.",
    "  --callers      charts who calls the routine named first, up to the top.",
    "  --exclude=LIST leaves these names (* and ? as wildcards) out of the charts.",
    "  --ext=LIST     reads these extensions, not -E's; .f90 and such: free form.",
    "  --dir=DIR      also reads the files of directory DIR (may be repeated).",
    "  --unlimited    lifts the limits of tables and listings; keeps names whole.",
    "  --help         shows this text.",
    "  --version      shows the version of callmap.",
};

TEST(CommandLineTest, LongOptionsAreTakenOutWhereverTheyStand) {
  using Strings = std::vector<std::string>;
  struct Case {
    std::vector<std::string> args;
    std::string patterns;  // the whole patternList
    bool fixedForm = false, dot = false, utf8 = false, prune = false, unlimited = false;
    bool functions = false, spacing = false;
    Strings extensions = {}, directories = {};
  } cases[] = {
      {{"--fixed-form", "main", "-EF"}, "      *.for|" + std::string(18, ' '), true},
      // After six short options; the eighth argument that remains is still ignored.
      {{"main", "-E0", "-x", "-x", "-x", "-S", "-F", "--DOT", "-R", "--Utf8"},
       "*.029|" + std::string(24, ' '),
       false,
       true,
       true,
       false,
       false,
       true,
       true},
      {{"--", "main", "--", "-F", "--"},
       "*.029|" + std::string(24, ' '),
       false,
       false,
       false,
       false,
       false,
       true},
      {{"main", "--PRUNE", "--unLimited"},
       "*.029|" + std::string(24, ' '),
       false,
       false,
       false,
       true,
       true},
      // Names up to "=" in any case, values as typed; a later --ext replaces an earlier one,
      // and an extension counts once, as first typed.
      {{"main", "--EXT=F,For", "--Dir=../Src", "--dir=/abs/", "--ext=for,f77,FOR,F77,f"},
       "*.for|*.f77|*.f|" + std::string(14, ' '),
       false,
       false,
       false,
       false,
       false,
       false,
       false,
       {"for", "f77", "f"},
       {"../Src", "/abs/"}},
      // --ext replaces -E, whichever stands first.
      {{"main", "-EQ", "--ext=f"},
       "*.f|" + std::string(26, ' '),
       false,
       false,
       false,
       false,
       false,
       false,
       false,
       {"f"}},
      {{"main", "--ext=f", "-E0FQ"},
       "*.f|" + std::string(26, ' '),
       false,
       false,
       false,
       false,
       false,
       false,
       false,
       {"f"}},
      // Longer than 30 characters, the list is shown whole.
      {{"main", "--ext=abcdefghijklmnop,ABCDEFGHIJKLMNOq,0123456789"},
       "*.abcdefghijklmnop|*.ABCDEFGHIJKLMNOq|*.0123456789|",
       false,
       false,
       false,
       false,
       false,
       false,
       false,
       {"abcdefghijklmnop", "ABCDEFGHIJKLMNOq", "0123456789"}},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    const Parsed p = parse(c.args);
    const RunOptions& o = p.options;
    EXPECT_EQ(o.programName, "main" + std::string(16, ' ')) << what;
    EXPECT_EQ(o.patternList, c.patterns) << what;
    EXPECT_EQ(o.extensionList.substr(0, 4),
              c.extensions.empty() ? o.extensionList.substr(0, 4) : std::string(4, ' '))
        << what;
    EXPECT_EQ(o.fixedForm, c.fixedForm) << what;
    EXPECT_EQ(o.dotGraph, c.dot) << what;
    EXPECT_EQ(o.utf8, c.utf8) << what;
    EXPECT_EQ(o.prune, c.prune) << what;
    EXPECT_EQ(o.unlimited, c.unlimited) << what;
    EXPECT_EQ(o.includeFunctions, c.functions) << what;
    EXPECT_EQ(o.extraSpacing, c.spacing) << what;
    EXPECT_EQ(o.extensions, c.extensions) << what;
    EXPECT_EQ(o.directories, c.directories) << what;
    EXPECT_EQ(p.report, "\r\nExtensions used: " + c.patterns + "\r\nMaximum sublevels:  50")
        << what;
  }
}

TEST(CommandLineTest, ExcludedPatternsAddUpAsTyped) {
  const Parsed p =
      parse({"main", "--Exclude=xerbla,L*", "--xref", "--exclude=D?SCAL", "--JSON", "--callers"});
  EXPECT_EQ(p.options.excluded, (std::vector<std::string>{"xerbla", "L*", "D?SCAL"}));
  EXPECT_TRUE(p.options.xref);
  EXPECT_TRUE(p.options.json);
  EXPECT_TRUE(p.options.callers);
}

TEST(CommandLineTest, UnknownLongOptionsStopBeforeAnyOutput) {
  for (const std::string bad : {"--bogus",      "--Fixed-Form-x", "---",
                                "--dot=yes",    "--help=x",       "--version=1",
                                "--ext",        "--ext=",         "--ext=f,",
                                "--ext=,f",     "--ext=f,,g",     "--ext=.f",
                                "--ext=f g",    "--ext=f-1",      "--ext=abcdefghijklmnopq",
                                "--ext=\xE9",   "--dir",          "--dir=",
                                "--exclude",    "--exclude=",     "--exclude=A,",
                                "--exclude=,A", "--exclude=A,,B", "--exclude=A B",
                                "--xref=1",     "--callers=x"}) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"main", "-EF", bad},
          // Before the program name is tested, and only the first unknown one counts.
          std::vector<std::string>{bad, "MUCHTOOLONGFORANAME", "--also-unknown"}}) {
      const auto result = runIn(dir.path, args);
      EXPECT_EQ(result.status, 1) << bad;
      EXPECT_EQ(result.console, "Unknown option: " + bad + "\r\n") << bad;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << bad;
  }
}

TEST(CommandLineTest, HelpAndVersionComeFirst) {
  std::vector<std::string> help = kUsageLines;
  help.insert(help.end(), kLongOptionLines.begin(), kLongOptionLines.end());
  struct Case {
    std::vector<std::string> args;
    std::string console;
  } cases[] = {
      {{"--help"}, consoleLines(help)},
      {{"main", "-EF", "--HELP", "--bogus"}, consoleLines(help)},
      {{"--version", "--help"}, consoleLines(help)},
      {{"--version"}, "callmap " CALLMAP_VERSION "\r\n"},
      {{"MUCHTOOLONGFORANAME", "--Version", "--ext="}, "callmap " CALLMAP_VERSION "\r\n"},
      // Long options alone leave no program name: the usage text.
      {{"--dot", "--", "--ext=f"}, consoleLines(kUsageLines)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 0) << c.args.front();
    EXPECT_EQ(result.console, c.console) << c.args.front();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << c.args.front();
  }
}

TEST(CommandLineTest, UnlimitedProgramNameLength) {
  TempDir dir;
  for (const std::string& name : {std::string(), std::string(64, 'P')}) {
    const auto result = runIn(dir.path, {name, "--unlimited"});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.console, "Program-name wrong\r\n") << name;
  }
  const std::string name63(63, 'p');
  const Parsed p = parse({name63, "--unlimited"});
  EXPECT_EQ(p.options.programName, name63);
  EXPECT_EQ(p.options.programNameLength, 63);
  const Parsed nine = parse({"Survey_Pr", "--unlimited"});
  EXPECT_EQ(nine.options.programName, "Survey_Pr" + std::string(11, ' '));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

}  // namespace
}  // namespace callmap
