/*
 * Writes the fixed texts and the option report of the command-line phase to the console it is
 * given. The help is the usage text, followed by the help lines of the long-option table and an
 * example, so a new table entry shows up there without a change here. The report reads the options
 * from the run context and so must come after they are set.
 */
#include "driver/command_line_report.h"

#include <string_view>

#include "base/line_writer.h"
#include "driver/long_options.h"
#include "driver/run_context.h"

namespace callmap {
namespace {

constexpr std::string_view kUsage[] = {
    "CALLMAP derives the (active) subroutine structure",
    "and plots the tree chart in a <program>.TRE file.",
    "Active means that comment lines are left out.",
    "",
    "Syntax:",
    "",  // the syntax line, written as two items (below)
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
// Zero-based index into kUsage. It must move with its entry when lines are added or removed above
// it, or the syntax text would replace another line.
constexpr std::size_t kSyntaxLine = 5;

// After the long options: one real code base charted.
constexpr std::string_view kHelpExample[] = {
    "",
    "Example: in a library's folder testing/lin, the test driver dchkaa with every",
    "routine it calls from the whole library, each routine's calls shown once:",
    "  callmap dchkaa --src=../.. --prune",
};

}  // namespace

void writeUsage(LineOutput& console) {
  for (std::size_t i = 0; i < std::size(kUsage); ++i) {
    // Tested before the empty case, because the placeholder entry is itself empty and would
    // otherwise come out as a blank line.
    if (i == kSyntaxLine) {
      writeFree(console, {"CALLMAP [program name] [-E[0/Q/F]] [-N#] [-F]", " [-S] [-R] [-L]"});
    } else if (kUsage[i].empty()) {
      writeFree(console, {});
    } else {
      writeFree(console, {kUsage[i]});
    }
  }
}

void writeHelp(LineOutput& console) {
  writeUsage(console);
  for (const LongOptionName& entry : kLongOptions) writeFree(console, {entry.helpLine});
  for (const std::string_view line : kHelpExample) writeFree(console, {line});
}

void writeVersion(LineOutput& console) {
  writeFree(console, {"callmap " CALLMAP_VERSION});
}

void writeOptionReport(RunContext& ctx) {
  const RunOptions& o = ctx.options;
  writeFree(ctx.console, {});
  writeFree(ctx.console, {"Extensions used: ", o.patternList});
  // For a limit of 50 the console shows "Maximum sublevels:  50", without the blank that begins
  // this text.
  writeFixed(ctx.console, " Maximum sublevels: ", o.maxSublevels);
}

}  // namespace callmap
