#include "chart/dot_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/chart_tables.h"

namespace callmap {
namespace {

using testing::fn;

// The text follows the walk: nodes and edges in the order of their first line, nothing
// repeated; the main program bold, an undeclared name dashed, a function reference a dashed
// edge; quotes and backslashes in names escaped.
TEST(DotFileTest, TextOfTheWalkedGraph) {
  testing::ChartRun run({"MAIN", "-F", "--dot"});
  testing::fillTables(run.ctx, {{"MAIN", {"A", "Q\"T", fn("F")}, kProgramEntry},
                                {"A", {"B\\S", "Q\"T"}},
                                {"B\\S", {"A"}},
                                {"F", {"A"}, kFunctionEntry}});
  ASSERT_TRUE(run.chartPhases());
  EXPECT_EQ(dotText(run.ctx.chartGraph, run.ctx.callGraph.names, false),
            "digraph \"MAIN\" {\n"
            "  charset=\"latin1\";\n"
            "  node [shape=box];\n"
            "  \"MAIN\" [style=bold];\n"
            "  \"A\";\n"
            "  \"B\\\\S\";\n"
            "  \"Q\\\"T\" [style=dashed];\n"
            "  \"F\";\n"
            "  \"MAIN\" -> \"A\";\n"
            "  \"A\" -> \"B\\\\S\";\n"
            "  \"B\\\\S\" -> \"A\";\n"
            "  \"A\" -> \"Q\\\"T\";\n"
            "  \"MAIN\" -> \"Q\\\"T\";\n"
            "  \"MAIN\" -> \"F\" [style=dashed];\n"
            "  \"F\" -> \"A\";\n"
            "}\n");
}

}  // namespace
}  // namespace callmap
