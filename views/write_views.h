// The views' phase, after the chart and the DOT file: each view asked for is rendered from the
// call graph and written to its file, named like the chart (<PROGRAM>.XRF, <PROGRAM>.json; -L
// included), in the order of the console's "Output in files:" lines.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

struct CallGraph;
struct ChartBlocks;
struct RunOptions;

// What the views are made from: the call graph; for the page also the blocks the walk read,
// the root it began with and the command line.
struct ViewSources {
  const CallGraph& graph;
  const ChartBlocks& blocks;
  std::string_view rootName;
  const std::vector<std::string>& arguments;
};

// Whether the options ask for a view that reads the call graph, so that the scanning pass
// logs the sites it is built from.
bool asksForGraph(const RunOptions& options);

// Writes each view's file, `fileStem` and the view's extension in `dir`, and adds its name
// (20 characters) to `written`.
void writeViews(const RunOptions& options, const ViewSources& from,
                const std::filesystem::path& dir, std::string_view fileStem,
                std::vector<std::string>& written);

}  // namespace callmap
