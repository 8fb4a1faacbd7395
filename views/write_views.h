// The views' phase, after the chart and the DOT file: each view asked for is rendered from the
// call graph and written to its file, named like the chart (<PROGRAM>.XRF, <PROGRAM>.json; -L
// included), in the order of the console's "Output in files:" lines.
#pragma once

#include <string>
#include <vector>

namespace callmap {

struct RunContext;
struct RunOptions;

// Whether the options ask for a view that reads the call graph, so that the scanning pass
// logs the sites it is built from.
bool asksForGraph(const RunOptions& options);

// Writes each view's file and adds its name (20 characters) to `written`.
void writeViews(RunContext& ctx, std::vector<std::string>& written);

}  // namespace callmap
