#include "views/html_page.h"

#include <initializer_list>

#include "views/graph_json.h"

namespace callmap {
namespace {

// Where the template takes the data: the whole content of its JSON script element.
constexpr std::string_view kDataMarker = "/*CALLMAP-DATA*/";

// '<', '>' and '&' stand in JSON strings only, where their \u escapes mean the same: so the
// document can stand inside the script element whatever a name holds, with no "</script>"
// and no "<!--" in it.
void appendQuoted(std::string& out, std::string_view text) {
  appendJsonQuoted(out, text, true);
}

// Numbers one after the other, a comma between two.
void appendNumbers(std::string& out, std::initializer_list<std::int64_t> numbers) {
  bool first = true;
  for (const std::int64_t number : numbers) {
    if (!first) out += ',';
    first = false;
    appendDecimal(out, number);
  }
}

void appendRoutine(std::string& out, const PageRoutine& routine) {
  out += '[';
  appendQuoted(out, routine.name);
  out += ',';
  appendQuoted(out, routine.kind);
  out += ',';
  appendNumbers(out, {routine.file, routine.line, routine.reached ? 1 : 0});
  out += ']';
}

// Each routine's calls, one list to a line.
void appendCalls(LineOutput& out, const PageData& page) {
  out.bytes += ",\n\"calls\":[";
  for (std::size_t r = 0; r + 1 < page.callStart.size(); ++r) {
    out.bytes += r == 0 ? "\n[" : ",\n[";
    for (std::int32_t i = page.callStart[r]; i < page.callStart[r + 1]; ++i) {
      if (i != page.callStart[r]) out.bytes += ',';
      const PageCall& call = page.calls[static_cast<std::size_t>(i)];
      appendNumbers(out.bytes, {call.routine, call.flags});
    }
    out.bytes += ']';
    deliverWhenFull(out);
  }
  out.bytes += "]";
}

// The tree as flat columns (routine, depth, flags, see) of one line each.
void appendTreeLine(std::string& out, const PageTreeLine& line) {
  appendNumbers(out, {line.routine, line.depth, line.flags, line.see});
}

void appendDuplicate(std::string& out, const PageDuplicate& twice) {
  out += '[';
  appendDecimal(out, twice.routine);
  out += ",[";
  for (std::size_t i = 0; i < twice.places.size(); ++i) {
    if (i != 0) out += ',';
    appendDecimal(out, twice.places[i]);
  }
  out += "],";
  appendNumbers(out, {twice.used});
  out += ']';
}

void appendName(std::string& out, const std::string& name) {
  appendQuoted(out, name);
}

// A list of records, one to a line.
template <typename Item>
void appendLines(LineOutput& out, std::string_view key, const std::vector<Item>& items,
                 void (*append)(std::string&, const Item&)) {
  out.bytes += ",\n\"";
  out.bytes += key;
  out.bytes += "\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out.bytes += i == 0 ? "\n" : ",\n";
    append(out.bytes, items[i]);
    deliverWhenFull(out);
  }
  out.bytes += "]";
}

void appendPageData(LineOutput& out, const PageData& page) {
  out.bytes += "{\"command\":";
  appendQuoted(out.bytes, page.command);
  out.bytes += ",\n\"files\":[";
  for (std::size_t i = 0; i < page.files.size(); ++i) {
    if (i != 0) out.bytes += ',';
    appendQuoted(out.bytes, page.files[i]);
    deliverWhenFull(out);
  }
  out.bytes += "],\n\"callers\":";
  out.bytes += page.callers ? "true" : "false";
  out.bytes += ",\n\"functionMarker\":";
  appendQuoted(out.bytes, page.functionMarker);
  appendLines(out, "routines", page.routines, appendRoutine);
  appendCalls(out, page);
  appendLines(out, "tree", page.tree, appendTreeLine);
  appendLines(out, "declaredTwice", page.declaredTwice, appendDuplicate);
  appendLines(out, "excluded", page.excluded, appendName);
  out.bytes += "}";
}

}  // namespace

void writeHtmlPage(LineOutput& out, const PageData& page) {
  const std::size_t marker = kHtmlPageTemplate.find(kDataMarker);
  out.bytes += kHtmlPageTemplate.substr(0, marker);
  appendPageData(out, page);
  out.bytes += kHtmlPageTemplate.substr(marker + kDataMarker.size());
}

std::string renderHtmlPage(const PageData& page) {
  LineOutput out = keptOutput();
  writeHtmlPage(out, page);
  return std::move(out.bytes);
}

}  // namespace callmap
