// The web page of --html: one self-contained HTML file (style and script inline, nothing
// fetched) that shows the call tree to fold and unfold, search, and the details and the
// cross-reference of every routine.
//
// The page is the template views/html_page.html, which the build embeds, with the page's data
// put in place of its marker as one JSON document inside <script type="application/json">.
// The script reads it with JSON.parse and shows every text through textContent, so nothing
// taken from the sources is ever read as markup or run. The same data gives the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "base/line_writer.h"
#include "views/page_data.h"

namespace callmap {

constexpr std::string_view kHtmlExtension = ".html";

// The template as the build embedded it.
extern const std::string_view kHtmlPageTemplate;

// Appends the whole page to `out`, handing it on as it grows (deliverWhenFull). The page's
// data is a JSON document, keys in a fixed order, one routine or one call list to a line:
// {"command", "files", "callers", "functionMarker", "routines", "calls", "tree",
// "declaredTwice", "excluded"}. Strings as in the JSON file of --json (Latin-1 as UTF-8), with
// '<', '>' and '&' escaped too, so that it may stand inside the page's script element.
void writeHtmlPage(LineOutput& out, const PageData& page);

// The whole page at once.
std::string renderHtmlPage(const PageData& page);

}  // namespace callmap
