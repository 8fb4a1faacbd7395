// The web page file <PROGRAM>.html (--html), written beside the chart after it.
#pragma once

#include <string>
#include <string_view>

namespace callmap {

struct RunContext;

constexpr std::string_view kHtmlExtension = ".html";

struct HtmlFile {
  std::string htmlFileName;  // 20 characters: the program name in the chart case and ".html"
};

// After the chart (and the DOT file) is written: opens the page file as the chart is opened (a
// read-only file is refused and kept), or creates it, cuts a regular file to length 0 and
// writes the page. Stops with "Error opening file " or "Error writing file " and its name.
void writeHtmlFile(RunContext& ctx);

}  // namespace callmap
