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

void writeView(const std::filesystem::path& dir, std::string_view fileStem,
               std::string_view extension, std::string text, std::vector<std::string>& written) {
  std::string fileName = outputFileName(fileStem, extension);
  writeWholeOutputFile(dir, fileName, std::move(text));
  written.push_back(std::move(fileName));
}

}  // namespace

bool asksForGraph(const RunOptions& options) {
  return options.xref || options.json || options.htmlPage;
}

void writeViews(const RunOptions& options, const ViewSources& from,
                const std::filesystem::path& dir, std::string_view fileStem,
                std::vector<std::string>& written) {
  if (options.xref) {
    writeView(dir, fileStem, kCrossReferenceExtension, renderCrossReference(from.graph), written);
  }
  if (options.json) {
    writeView(dir, fileStem, kGraphJsonExtension, renderGraphJson(from.graph), written);
  }
  if (options.htmlPage) {
    PageData page = buildPageData(from.graph, from.blocks, from.rootName, options.maxSublevels);
    page.command = commandLineText(from.arguments);
    page.callers = options.callers;
    page.functionMarker = options.capitals ? "(F)" : "(f)";
    writeView(dir, fileStem, kHtmlExtension, renderHtmlPage(page), written);
  }
}

}  // namespace callmap
