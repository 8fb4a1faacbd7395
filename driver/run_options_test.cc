/*
 * Tests how the command line is read, at two levels. parse runs phase 1 and its report on a fresh
 * context, so the tests can compare single option fields and the unfinished console text. runIn
 * starts a run in a temporary directory and gives back status and console, which serves the usage
 * text, help, version and the fatal stops. Most tests are tables of arguments with the expected
 * result, and those that use a directory also check that no file is left in it.
 */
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

// The usage text line by line, blank lines included. The help test uses it again as the first part
// of the longer help text, so a change here alters what both tests expect.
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

// With no arguments readCommandLine asks for the usage text, and runPhases returns before the
// option report, the directory listing and the chart file. That is why the console holds this text
// alone and the directory stays empty.
TEST(CommandLineTest, NoArgumentWritesTheUsageTextAndNothingElse) {
  TempDir dir;
  const auto result = runIn(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, consoleLines(kUsageLines));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// Without --unlimited a program name has 1 to 8 characters. The three bad names have 0, 9 and 19.
// The length is taken from the argument as typed, not from its blank-filled field, or the empty
// name would pass as blanks.
TEST(CommandLineTest, ProgramNameLength) {
  TempDir dir;
  for (const std::string name : {"", "NINECHARS", "MUCHTOOLONGFORANAME"}) {
    const auto result = runIn(dir.path, {name, "-EF"});
    EXPECT_EQ(result.status, 1) << name;
    // No hint about --unlimited follows the message, because no long option was given.
    EXPECT_EQ(result.console, "Program-name wrong\r\n") << name;
  }
  // Exactly 8 characters pass the length test. The directory holds no sources, so the check is
  // only that the run does not end with this message; what it ends with instead is left open.
  const auto accepted = runIn(dir.path, {"EIGHTCHR"});
  EXPECT_NE(accepted.console, "Program-name wrong\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// What phase 1 leaves behind: the options as read and the console text of the option report.
struct Parsed {
  RunOptions options;
  std::string report;
};

// Phase 1 alone on a fresh context.
Parsed parse(const std::vector<std::string>& args) {
  // No output stream is attached, so the report is read from the bytes the console has gathered. A
  // fatal stop is not caught here as it is in run, so the arguments must describe a valid run;
  // misused ones are tested through runIn.
  RunContext ctx;
  ctx.arguments = args;
  ctx.console.isConsole = true;
  // This must be EXPECT_EQ: the fatal ASSERT_EQ returns without a value, which a function
  // returning Parsed does not allow. After a failure the test goes on with whatever options were
  // filled.
  EXPECT_EQ(readCommandLine(ctx), CommandLineRequest::kRun);
  writeOptionReport(ctx);
  return {ctx.options, ctx.console.bytes};
}

// Follows the short options through their fixed positions. -E reads positions 3 to 5 of the
// argument, so in -E0FQX the X is not looked at, and in "-E Q" the blank is skipped and the Q
// still counts. Each -E clears both lists first, so after -EF -E0 only .029 is left, and -EX or a
// bare -E selects nothing. -N reads one digit, so -N12 means 1; without a digit the default of 50
// stays.
TEST(CommandLineTest, Options) {
  // The width of one slot in patternList, which has "*.029|" at 0, "*.for|" at 6 and "*.q|  " at
  // 12. An extension not selected leaves its slot blank instead of moving the others up: -E0Q
  // gives "*.029|", six blanks, then "*.q|  ".
  const std::string blanks6(6, ' ');
  // The trailing members have the default settings as initializers, so a case that ends after
  // maxSublevels also checks that its arguments leave -R, -S, -L and -F off. capitals starts as
  // true because -L is what turns it off.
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
    // The arguments joined by blanks; they name the failing case, as the loop runs many through
    // the same checks.
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    const Parsed p = parse(c.args);
    const RunOptions& o = p.options;
    EXPECT_EQ(o.extensionList, c.extensions) << what;
    // The three slots take 18 of the 30 characters; the 12 blanks that the cases leave out are put
    // back here.
    EXPECT_EQ(o.patternList, c.patterns + std::string(12, ' ')) << what;
    EXPECT_EQ(o.maxSublevels, c.maxSublevels) << what;
    // -R replaces the three line strings together, so one flag in the table decides all three
    // checks.
    EXPECT_EQ(o.verticalString, c.box ? "\xB3 " : "| ") << what;
    EXPECT_EQ(o.branchString, c.box ? "\xC3\xC4" : "|-") << what;
    EXPECT_EQ(o.lastBranchString, c.box ? "\xC0\xC4" : "\\-") << what;
    EXPECT_EQ(o.extraSpacing, c.spacing) << what;
    EXPECT_EQ(o.capitals, c.capitals) << what;
    EXPECT_EQ(o.includeFunctions, c.functions) << what;
    // The number is set right in three columns after the blank that follows the colon, so 5 gets
    // two more blanks and 50 gets one. The text ends without a line end: the line is still open
    // after phase 1, and whatever the console writes next, or endOfRun, has to close it.
    EXPECT_EQ(p.report, "\r\nExtensions used: " + o.patternList + "\r\nMaximum sublevels: " +
                            (c.maxSublevels < 10 ? "  " : " ") + std::to_string(c.maxSublevels))
        << what;
  }
}

TEST(CommandLineTest, ProgramNameKeepsItsCaseAndLength) {
  const Parsed p = parse({"Main"});
  // The name is filled with blanks to 20 characters, here 4 and 16. Its case is kept even though
  // capitals is the default, because names are converted only in phase 8.
  EXPECT_EQ(p.options.programName, "Main" + std::string(16, ' '));
  // The length counts the typed characters, without the blanks that fill the field.
  EXPECT_EQ(p.options.programNameLength, 4);
}

// The usage text followed by one line for each long option.
const std::vector<std::string> kLongOptionLines = {
    "  --fixed-form   reads the sources by the standard fixed-form rules.",
    "  --dot          also writes the call graph as a Graphviz file <program>.DOT.",
    "  --html         also writes the call tree as a web page <program>.html.",
    "  --utf8         with -R, writes the line characters in UTF-8.",
    "  --prune        shows each routine's calls once, then refers to their line.",
    "  --xref         also writes the routines' cross-reference, <program>.XRF.",
    "  --json         also writes the call graph for scripts, <program>.json.",
    "  --callers      charts who calls the routine named first, up to the top.",
    "  --exclude=LIST leaves these names (* and ? as wildcards) out of the charts.",
    "  --ext=LIST     reads these extensions, not -E's; .f90 and such: free form.",
    "  --dir=DIR      also reads the files of directory DIR (may be repeated).",
    "  --unlimited    lifts the limits of tables and listings; keeps names whole.",
    "  --src=DIR      reads every Fortran file in the tree below DIR (may repeat).",
    "  --quiet        writes only warnings, errors, hints and the completion lines.",
    "  --help         shows this text.",
    "  --version      shows the version of callmap.",
    "",
    "Example: in a library's folder testing/lin, the test driver dchkaa with every",
    "routine it calls from the whole library, each routine's calls shown once:",
    "  callmap dchkaa --src=../.. --prune",
};

// Long options are removed before positions are counted. In the second case ten arguments lose
// --DOT and --Utf8, so -F is the seventh of those that remain and is read, while -R becomes the
// eighth and is ignored. A lone "--" is dropped too and sets nothing. In the list
// "for,f77,FOR,F77,f" the repeats fall away and leave for, f77 and f, and the earlier --ext=F,For
// is gone altogether.
TEST(CommandLineTest, LongOptionsAreTakenOutWhereverTheyStand) {
  using Strings = std::vector<std::string>;
  struct Case {
    std::vector<std::string> args;
    // Given whole, unlike in the Options test, because --ext can make the list longer than its
    // usual 30 characters: the ten extensions that --src brings in take 58. Shorter lists are
    // still filled up to 30.
    std::string patterns;  // the whole patternList
    // A case with --src expects fixedForm and unlimited to be true although neither option is
    // typed, since one whole-tree directory switches both on.
    bool fixedForm = false, dot = false, utf8 = false, prune = false, unlimited = false;
    bool functions = false, spacing = false;
    Strings extensions = {};
    std::vector<SourceDirectory> directories = {};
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
       {{"../Src"}, {"/abs/"}}},
      // --src reads by the standard rules without capacities, every Fortran extension unless
      // --ext names others; with --dir in the order given.
      {{"main", "--Src=../..", "--dir=x", "-EF"},
       "*.f|*.for|*.ftn|*.f77|*.fpp|*.f90|*.f95|*.f03|*.f08|*.f18|",
       true,
       false,
       false,
       false,
       true,
       false,
       false,
       {"f", "for", "ftn", "f77", "fpp", "f90", "f95", "f03", "f08", "f18"},
       {{"../..", true}, {"x"}}},
      {{"main", "--dir=x", "--src=y", "--ext=F"},
       "*.F|" + std::string(26, ' '),
       true,
       false,
       false,
       false,
       true,
       false,
       false,
       {"F"},
       {{"x"}, {"y", true}}},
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
    // The same for every case: wherever the long options stand, "main" is the first argument that
    // remains. --unlimited does not change the filling of a name shorter than the field.
    EXPECT_EQ(o.programName, "main" + std::string(16, ' ')) << what;
    EXPECT_EQ(o.patternList, c.patterns) << what;
    // --ext and --src blank the list that -E fills, so its first slot, where .029 stands by
    // default, must be empty. For a case without extensions the value is compared with itself; the
    // Options test covers that list.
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
    // Compares the order and the wholeTree mark as well as the paths, so --src=../.. followed by
    // --dir=x must give two entries of which only the first is a tree.
    EXPECT_EQ(o.directories, c.directories) << what;
    // No case has -N, so the default of 50 sublevels is expected throughout.
    EXPECT_EQ(p.report, "\r\nExtensions used: " + c.patterns + "\r\nMaximum sublevels:  50")
        << what;
  }
}

// Unlike --ext, a second --exclude adds to the first. Option names are taken in any case, but the
// patterns keep theirs, and wildcards are stored as ordinary characters. The other options between
// the two show that they need not stand together.
TEST(CommandLineTest, ExcludedPatternsAddUpAsTyped) {
  const Parsed p =
      parse({"main", "--Exclude=xerbla,L*", "--xref", "--exclude=D?SCAL", "--JSON", "--callers"});
  EXPECT_EQ(p.options.excluded, (std::vector<std::string>{"xerbla", "L*", "D?SCAL"}));
  EXPECT_TRUE(p.options.xref);
  EXPECT_TRUE(p.options.json);
  EXPECT_TRUE(p.options.callers);
}

// An unknown name and a bad value stop the run with different messages, and the bad value is
// followed by the form the option takes. An extension may have 16 characters, so the 17 letters
// from a to q are refused, and a comma at either end or doubled makes an empty item, which is
// refused as well. --help=x and --version=1 are not answered as requests, because the first pass
// skips an option whose form is wrong; they reach the second pass and stop there.
TEST(CommandLineTest, UnknownAndMisusedLongOptionsStopBeforeAnyOutput) {
  // These four lines are the notes expected after "Invalid option value: ", written out here
  // because several cases share them.
  const std::string ext =
      "--ext=LIST: extensions without the dot, separated by commas, e.g. --ext=f,f90";
  const std::string dir = "--dir=DIR: a directory whose files are read too, e.g. --dir=../src";
  const std::string src =
      "--src=DIR: a folder whose whole tree of sources is read, e.g. --src=../..";
  const std::string exclude =
      "--exclude=LIST: names separated by commas, * and ? as wildcards, e.g. --exclude=xerbla,l*";
  struct Case {
    std::string argument;
    // The console lines in order: the stop message, then the suggestion or the form line if there
    // is one.
    std::vector<std::string> console;
  } cases[] = {
      // An unknown name, with the one option it most likely meant: within two edits, or the
      // one option that begins with it (or that it begins with).
      {"--bogus", {"Unknown option: --bogus"}},
      {"---", {"Unknown option: ---"}},
      {"--prnue", {"Unknown option: --prnue", "Did you mean --prune?"}},
      {"--Dots", {"Unknown option: --Dots", "Did you mean --dot?"}},
      {"--utf-8", {"Unknown option: --utf-8", "Did you mean --utf8?"}},
      {"--Fixed-Form-x", {"Unknown option: --Fixed-Form-x", "Did you mean --fixed-form?"}},
      {"--unlim", {"Unknown option: --unlim", "Did you mean --unlimited?"}},
      {"--unlimitedly", {"Unknown option: --unlimitedly", "Did you mean --unlimited?"}},
      {"--exts=f", {"Unknown option: --exts=f", "Did you mean --ext=LIST?"}},
      {"--srcs=..", {"Unknown option: --srcs=..", "Did you mean --src=DIR?"}},
      // Two options equally near (--prune and --src), one of them beginning with it.
      {"--pru", {"Unknown option: --pru", "Did you mean --prune?"}},
      // Two options equally near, or two that begin with it: no guess.
      {"--dor", {"Unknown option: --dor"}},
      {"--u", {"Unknown option: --u"}},
      // A known name with a value it cannot take, none where it needs one, or one where it
      // takes none.
      {"--ext", {"Invalid option value: --ext", ext}},
      {"--ext=", {"Invalid option value: --ext=", ext}},
      {"--EXT=.f", {"Invalid option value: --EXT=.f", ext}},
      {"--ext=f,", {"Invalid option value: --ext=f,", ext}},
      {"--ext=,f", {"Invalid option value: --ext=,f", ext}},
      {"--ext=f,,g", {"Invalid option value: --ext=f,,g", ext}},
      {"--ext=f g", {"Invalid option value: --ext=f g", ext}},
      {"--ext=f-1", {"Invalid option value: --ext=f-1", ext}},
      {"--ext=abcdefghijklmnopq", {"Invalid option value: --ext=abcdefghijklmnopq", ext}},
      {"--ext=\xE9", {"Invalid option value: --ext=\xE9", ext}},
      {"--dir", {"Invalid option value: --dir", dir}},
      {"--dir=", {"Invalid option value: --dir=", dir}},
      {"--src=", {"Invalid option value: --src=", src}},
      {"--exclude", {"Invalid option value: --exclude", exclude}},
      {"--exclude=A,", {"Invalid option value: --exclude=A,", exclude}},
      {"--exclude=A B", {"Invalid option value: --exclude=A B", exclude}},
      {"--xref=1", {"Invalid option value: --xref=1", "--xref: the option takes no value"}},
      {"--excluded=A", {"Unknown option: --excluded=A", "Did you mean --exclude=LIST?"}},
      {"--prune=yes", {"Invalid option value: --prune=yes", "--prune: the option takes no value"}},
      {"--dot=", {"Invalid option value: --dot=", "--dot: the option takes no value"}},
      {"--help=x", {"Invalid option value: --help=x", "--help: the option takes no value"}},
      {"--version=1",
       {"Invalid option value: --version=1", "--version: the option takes no value"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Each argument is tried after a good program name and again in front of a name of 19
    // characters and a second unknown option. The same console text both times shows that long
    // options are judged before the name and that reading ends at the first misused one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"main", "-EF", c.argument},
          // Before the program name is tested, and only the first misused one counts.
          std::vector<std::string>{c.argument, "MUCHTOOLONGFORANAME", "--also-unknown"}}) {
      const auto result = runIn(dir.path, args);
      EXPECT_EQ(result.status, 1) << c.argument;
      EXPECT_EQ(result.console, consoleLines(c.console)) << c.argument;
    }
    // The stop comes in phase 1, before the chart file is opened, so neither run may leave a file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << c.argument;
  }
}

// The hint appears only where adding --unlimited would make the name acceptable. "survey_program"
// has 14 characters, over 8 but within 63, so it gets one; 64 characters do not, and neither does
// the empty name. A lone "--" does not count as a long option, so it brings no hint.
TEST(CommandLineTest, ProgramNameWrongSaysWhatUnlimitedAllows) {
  TempDir dir;
  const std::string hint = "Hint: --unlimited allows program names of up to 63 characters.";
  // Names holding "::" or "%" are measured against 128, which is twice 63 plus 2 for what joins
  // them. 63 + 2 + 63 is exactly 128 and gets the hint for qualified names, as do the 65
  // characters of the "%b" case. 64 + 2 + 63 is 129 and is refused even with --unlimited.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> console;
  } cases[] = {
      {{"survey_program", "--prune"}, {"Program-name wrong", hint}},
      // Not without a long option, nor where --unlimited would not help.
      {{"survey_program", "-EF"}, {"Program-name wrong"}},
      {{"", "--prune"}, {"Program-name wrong"}},
      {{std::string(64, 'p'), "--prune"}, {"Program-name wrong"}},
      {{std::string(64, 'p'), "--unlimited"}, {"Program-name wrong"}},
      {{"survey_program", "--"}, {"Program-name wrong"}},
      // A qualified name joins two names: up to 128 characters with --unlimited.
      {{std::string(63, 'm') + "::" + std::string(63, 'p'), "--callers"},
       {"Program-name wrong", "Hint: --unlimited allows qualified names of up to 128 characters."}},
      {{std::string(63, 't') + "%b", "--prune"},
       {"Program-name wrong", "Hint: --unlimited allows qualified names of up to 128 characters."}},
      {{std::string(64, 'm') + "::" + std::string(63, 'p'), "--unlimited"}, {"Program-name wrong"}},
  };
  for (const Case& c : cases) {
    const auto result = runIn(dir.path, c.args);
    EXPECT_EQ(result.status, 1) << c.args.front();
    EXPECT_EQ(result.console, consoleLines(c.console)) << c.args.front();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// A first pass over the long options looks for these two before anything is judged, so --bogus,
// --ext= and a program name that is too long do not matter beside them. --help returns at once
// while --version is only remembered until the pass ends, which is why --help wins even when it
// stands second.
TEST(CommandLineTest, HelpAndVersionComeFirst) {
  // The help text is the usage text with the long options straight after it, so it is put together
  // from the two lists instead of being written out again.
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
    // Help, version and usage count as complete runs, hence status 0.
    EXPECT_EQ(result.status, 0) << c.args.front();
    EXPECT_EQ(result.console, c.console) << c.args.front();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << c.args.front();
  }
}

// --unlimited raises the limit for a plain name from 8 to 63 characters, but an empty name is
// still refused. No hint follows the message, since the option it would recommend is already
// given.
TEST(CommandLineTest, UnlimitedProgramNameLength) {
  TempDir dir;
  for (const std::string& name : {std::string(), std::string(64, 'P')}) {
    const auto result = runIn(dir.path, {name, "--unlimited"});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.console, "Program-name wrong\r\n") << name;
  }
  // The longest plain name allowed. It is well past the 20 characters of the field and must be
  // kept whole, with no blanks added; without --unlimited the field would hold only its beginning.
  const std::string name63(63, 'p');
  const Parsed p = parse({name63, "--unlimited"});
  EXPECT_EQ(p.options.programName, name63);
  EXPECT_EQ(p.options.programNameLength, 63);
  // Nine characters, one more than the historical limit. A name shorter than the field is still
  // filled to 20, here with 11 blanks.
  const Parsed nine = parse({"Survey_Pr", "--unlimited"});
  EXPECT_EQ(nine.options.programName, "Survey_Pr" + std::string(11, ' '));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

}  // namespace
}  // namespace callmap
