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

// A name is quoted as Graphviz reads it: quotes and backslashes escaped, every other byte kept
// but a NUL byte, which no quoted string may hold.
TEST(DotFileTest, NamesQuotedAsGraphvizReadsThem) {
  const struct {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"Q\"T", "\"Q\\\"T\""},
      {"B\\S", "\"B\\\\S\""},
      {std::string("N\0L\x01\x1b\xe9", 6), "\"N?L\x01\x1b\xe9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(dotQuoted(c.name), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace callmap
