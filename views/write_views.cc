/*
 * Renders the requested views one after another, each into its own file. A view's file is opened
 * by beginView, filled through its `out` and completed by finishView, so `written` gains names in
 * the order cross reference, JSON, page.
 */
#include "views/write_views.h"

#include <utility>

#include "base/output_file.h"
#include "base/run_options.h"
#include "views/cross_reference.h"
#include "views/graph_json.h"
#include "views/html_page.h"
#include "views/page_data.h"

namespace callmap {
namespace {

// Opens the view's file, named `fileStem` and `extension`, for its text to be written into it as
// it is made.
OutputFile& beginView(OutputFile& file, const std::filesystem::path& dir, std::string_view fileStem,
                      std::string_view extension) {
  beginMadeOutputFile(file, dir, outputFileName(fileStem, extension));
  // Hands back the caller's object, so `.out` can be used in the same expression that opens the
  // file.
  return file;
}

void finishView(OutputFile& file, std::vector<std::string>& written) {
  finishMadeOutputFile(file);
  // The move comes last because it leaves file.name unspecified.
  written.push_back(std::move(file.name));
}

}  // namespace

// Keep this in step with the tests in writeViews: a view missing here would, when asked for alone,
// find no logged sites.
bool asksForGraph(const RunOptions& options) {
  return options.xref || options.json || options.htmlPage;
}

void writeViews(const RunOptions& options, const ViewSources& from,
                const std::filesystem::path& dir, std::string_view fileStem,
                std::vector<std::string>& written) {
  if (options.xref) {
    OutputFile file;
    writeCrossReference(beginView(file, dir, fileStem, kCrossReferenceExtension).out, from.graph);
    finishView(file, written);
  }
  if (options.json) {
    OutputFile file;
    writeGraphJson(beginView(file, dir, fileStem, kGraphJsonExtension).out, from.graph);
    finishView(file, written);
  }
  if (options.htmlPage) {
    // The page data is gathered before the file is opened.
    PageData page = buildPageData(from.graph, from.blocks, from.rootName, options.maxSublevels);
    page.command = commandLineText(from.arguments);
    page.callers = options.callers;
    page.functionMarker = options.capitals ? "(F)" : "(f)";
    OutputFile file;
    writeHtmlPage(beginView(file, dir, fileStem, kHtmlExtension).out, page);
    finishView(file, written);
  }
}

}  // namespace callmap
