#include "views/html_page.h"

#include "views/graph_json.h"

namespace callmap {
namespace {

// Where the template takes the data: the whole content of its JSON script element.
constexpr std::string_view kDataMarker = "/*CALLMAP-DATA*/";

void appendNumber(std::string& out, std::int64_t value) {
  out += std::to_string(value);
}

void appendRoutine(std::string& out, const PageRoutine& routine) {
  out += '[';
  out += jsonQuoted(routine.name);
  out += ',';
  out += jsonQuoted(routine.kind);
  out += ',';
  appendNumber(out, routine.file);
  out += ',';
  appendNumber(out, routine.line);
  out += routine.reached ? ",1]" : ",0]";
}

// A list of records, one to a line.
template <typename Item, typename Append>
void appendLines(std::string& out, std::string_view key, const std::vector<Item>& items,
                 Append append) {
  out += ",\n\"";
  out += key;
  out += "\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    append(out, items[i]);
  }
  out += "]";
}

}  // namespace

std::string pageDataJson(const PageData& page) {
  std::string out = "{\"command\":";
  out += jsonQuoted(page.command);
  out += ",\n\"files\":[";
  for (std::size_t i = 0; i < page.files.size(); ++i) {
    if (i != 0) out += ',';
    out += jsonQuoted(page.files[i]);
  }
  out += "],\n\"callers\":";
  out += page.callers ? "true" : "false";
  out += ",\n\"functionMarker\":";
  out += jsonQuoted(page.functionMarker);
  appendLines(out, "routines", page.routines, appendRoutine);
  appendLines(out, "calls", page.calls, [](std::string& o, const std::vector<PageCall>& calls) {
    o += '[';
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (i != 0) o += ',';
      appendNumber(o, calls[i].routine);
      o += ',';
      appendNumber(o, calls[i].flags);
    }
    o += ']';
  });
  // The tree as flat columns (routine, depth, flags, see) of one line each.
  appendLines(out, "tree", page.tree, [](std::string& o, const PageTreeLine& line) {
    appendNumber(o, line.routine);
    o += ',';
    appendNumber(o, line.depth);
    o += ',';
    appendNumber(o, line.flags);
    o += ',';
    appendNumber(o, line.see);
  });
  appendLines(out, "declaredTwice", page.declaredTwice,
              [](std::string& o, const PageDuplicate& twice) {
                o += '[';
                appendNumber(o, twice.routine);
                o += ",[";
                for (std::size_t i = 0; i < twice.places.size(); ++i) {
                  if (i != 0) o += ',';
                  appendNumber(o, twice.places[i]);
                }
                o += "],";
                appendNumber(o, twice.used);
                o += ']';
              });
  appendLines(out, "excluded", page.excluded,
              [](std::string& o, const std::string& name) { o += jsonQuoted(name); });
  out += "}";
  return out;
}

std::string renderHtmlPage(const PageData& page) {
  const std::size_t marker = kHtmlPageTemplate.find(kDataMarker);
  std::string out(kHtmlPageTemplate.substr(0, marker));
  // '<', '>' and '&' stand in JSON strings only, where their \u escapes mean the same: so the
  // document can stand inside the script element whatever a name holds, with no "</script>"
  // and no "<!--" in it.
  for (const char c : pageDataJson(page)) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
    }
  }
  out += kHtmlPageTemplate.substr(marker + kDataMarker.size());
  return out;
}

}  // namespace callmap
