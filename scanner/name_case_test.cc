/*
 * Runs the case conversion over small filled tables and compares the stored names and the whole
 * console text, with and without -L, the option that selects small letters.
 */
#include "scanner/name_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/chart_tables.h"

namespace callmap {
namespace {

using testing::ChartRun;

// Names are stored without trailing blanks, so each is filled to 20 characters here: "MAIN" gains
// 16. Positions count from 1, hence the loop's bounds.
std::vector<std::string> storedNames(const RunContext& ctx) {
  std::vector<std::string> names;
  for (std::int32_t p = 1; p <= ctx.names.nameCount; ++p) {
    names.push_back(blankFilled(nameAt(ctx.names, p), kNameWidth));
  }
  return names;
}

TEST(CaseConversionTest, NamesAndHeading) {
  struct Case {
    std::vector<std::string> arguments;
    std::string heading;
    std::vector<std::string> expected;
  } cases[] = {
      {{"MAIN"},
       "Capitalizing all names...",
       {"MAIN                ", "CALC_X2             ", "ABC$1\x8E\x84             ",
        "LONG_NAME_OF_TWENTY_"}},
      {{"MAIN", "-L"},
       "Decapatalizing all names...",
       {"main                ", "calc_x2             ", "abc$1\x8E\x84             ",
        "long_name_of_twenty_"}},
  };
  for (const Case& c : cases) {
    ChartRun run(c.arguments);
    // Mixed-case input shows that both directions rewrite letters, while digits, "$", "_" and the
    // bytes 8E and 84 must come through unchanged.
    testing::fillTables(run.ctx, {{"MAIN", {"CALC_X2", "aBc$1\x8E\x84"}, kProgramEntry},
                                  {"long_NAME_of_twenty_", {}}});
    convertNameCase(run.ctx.console, run.ctx.names, run.ctx.routines, run.ctx.sites,
                    run.ctx.options.capitals);
    EXPECT_EQ(storedNames(run.ctx), c.expected) << c.heading;
    std::vector<std::string> lines = testing::optionLines();
    lines.push_back(c.heading);
    // The console text lacks the line end that the expected text has after its last line, so it is
    // added here.
    EXPECT_EQ(run.console() + "\r\n", testing::consoleLines(lines));
    // Kinds and the index are left as they were.
    EXPECT_EQ(run.ctx.names.kinds, (std::vector<std::int32_t>{0, 1, 3, 3, 2}));
    // MAIN stands at 1 with its two calls at 2 and 3, the second routine at 4; 5 is the end
    // marker, nameCount + 1.
    EXPECT_EQ(run.ctx.routines.decl, (std::vector<std::int32_t>{0, 1, 4, 5}));
  }
}

// With no names the loops have nothing to rewrite, yet the heading is still due.
TEST(CaseConversionTest, EmptyNameListStillWritesTheHeading) {
  ChartRun run({"MAIN", "-L"});
  testing::fillTables(run.ctx, {});
  convertNameCase(run.ctx.console, run.ctx.names, run.ctx.routines, run.ctx.sites,
                  run.ctx.options.capitals);
  std::vector<std::string> lines = testing::optionLines();
  lines.push_back("Decapatalizing all names...");
  EXPECT_EQ(run.console() + "\r\n", testing::consoleLines(lines));
}

}  // namespace
}  // namespace callmap
