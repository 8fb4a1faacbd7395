/*
 * Writes a call graph as one JSON object: the root, the routines, their calls and three lists of
 * names. Routines and calls follow the order of routinesByName, the lists that of namesByName.
 * Text is only ever appended to the output's bytes, because deliverWhenFull may hand them on
 * between elements. File and routine names are quoted once before the loops and then copied by
 * index.
 */
#include "views/graph_json.h"

#include <vector>

#include "graph/graph_builder.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

std::string_view boolean(bool value) {
  return value ? "true" : "false";
}

std::string_view textOf(const std::string& text) {
  return text;
}
std::string_view textOf(const GraphName& name) {
  return name.text;
}

// Texts quoted once, each written many times: all of them in one string, text k being
// text[start[k], start[k + 1]).
struct QuotedTexts {
  std::string text;
  // Holds one entry more than there are texts, so the last text has an end too. A and BC, quoted,
  // take 3 and 4 bytes: start is 0, 3, 7, and text 1 is the 4 bytes from 3.
  std::vector<std::uint32_t> start;

  std::string_view operator[](std::int32_t k) const {
    return std::string_view(text).substr(start[at(k)], start[at(k) + 1] - start[at(k)]);
  }
};

template <typename Texts>
QuotedTexts quotedTexts(const Texts& texts) {
  QuotedTexts quoted;
  quoted.start.push_back(0);
  for (const auto& text : texts) {
    appendJsonQuoted(quoted.text, textOf(text));
    quoted.start.push_back(static_cast<std::uint32_t>(quoted.text.size()));
  }
  return quoted;
}

void appendPlace(std::string& text, const QuotedTexts& files, const SourcePlace& place) {
  text += ", \"file\": ";
  text += files[place.file];
  text += ", \"line\": ";
  appendDecimal(text, place.line);
}

// JSON allows no comma after the last member, so the caller says which list closes the object. An
// empty list gives [].
void appendNameList(LineOutput& out, const CallGraph& graph, std::string_view key,
                    const std::vector<std::int32_t>& names, bool last) {
  out.bytes += "  \"";
  out.bytes += key;
  out.bytes += "\": [";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.bytes += ", ";
    appendJsonQuoted(out.bytes, graph.names[at(names[i])].text);
    deliverWhenFull(out);
  }
  out.bytes += last ? "]\n" : "],\n";
}

// Opens an array whose elements stand one to a line.
void appendElementSeparator(std::string& text, bool first) {
  // The comma goes before an element, not after it, so the loops need not know which element is
  // the last.
  text += first ? "\n    " : ",\n    ";
}

// Whether a byte stands in a JSON string as it is (and, for the page, in a script element).
bool isPlainByte(char c, bool forScript) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') return false;
  return !forScript || (c != '<' && c != '>' && c != '&');
}

}  // namespace

void appendJsonQuoted(std::string& out, std::string_view text, bool forScript) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // The leading run of plain bytes is appended in one piece; from the first byte that needs care,
  // the rest goes one by one.
  std::size_t plain = 0;
  while (plain < text.size() && isPlainByte(text[plain], forScript)) ++plain;
  out.append(text.data(), plain);
  for (const char c : text.substr(plain)) {
    // Unsigned, because a negative char such as 0xe9 would pass for a control byte below and index
    // kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f || (forScript && (c == '<' || c == '>' || c == '&'))) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else if (byte >= 0x80) {
      // The byte is taken as a Latin-1 character and written as two bytes of UTF-8: 0xe9 becomes
      // 0xc3 0xa9.
      out += static_cast<char>(0xc0 | byte >> 6);
      out += static_cast<char>(0x80 | (byte & 0x3f));
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string jsonQuoted(std::string_view text) {
  std::string quoted;
  appendJsonQuoted(quoted, text);
  return quoted;
}

void writeGraphJson(LineOutput& out, const CallGraph& graph) {
  std::string& text = out.bytes;
  text += "{\n  \"root\": ";
  // root indexes names, not routines; a negative one means no root and is written as null.
  if (graph.root >= 0) {
    appendJsonQuoted(text, graph.names[at(graph.root)].text);
  } else {
    text += "null";
  }
  text += ",\n  \"functionReferences\": ";
  text += boolean(graph.functionReferences);
  text += ",\n  \"routines\": [";

  const std::vector<std::int32_t> routines = routinesByName(graph);
  const QuotedTexts files = quotedTexts(graph.files);
  const QuotedTexts names = quotedTexts(graph.names);
  bool first = true;
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    appendElementSeparator(text, first);
    first = false;
    text += "{\"name\": ";
    text += names[routine.name];
    text += ", \"kind\": ";
    appendJsonQuoted(text, routineKindWord(routine.kind));
    appendPlace(text, files, routine.place);
    text += ", \"reached\": ";
    text += boolean(routine.reached);
    text += ", \"used\": ";
    text += boolean(graph.names[at(routine.name)].routine == r);
    if (routine.kind == RoutineKind::kEntry) {
      text += ", \"entryOf\": ";
      text += names[graph.routines[at(routine.holder)].name];
    }
    text += '}';
    deliverWhenFull(out);
  }
  // If first is still true, no element was written and the bracket closes on the same line.
  text += first ? "],\n" : "\n  ],\n";

  text += "  \"calls\": [";
  first = true;
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    // Each call site gets its own object; repeated calls to one name are not merged.
    for (std::int32_t c = routine.firstCall; c < routine.endCall; ++c) {
      const GraphCall& call = graph.calls[at(c)];
      appendElementSeparator(text, first);
      first = false;
      text += "{\"caller\": ";
      text += names[routine.name];
      text += ", \"callee\": ";
      text += names[call.callee];
      text += call.kind == CallKind::kCall ? ", \"kind\": \"CALL\"" : ", \"kind\": \"REFERENCE\"";
      appendPlace(text, files, call.place);
      if (call.via >= 0) {
        // One of the procedures a generic or a binding may stand for.
        text += ", \"candidate\": true, \"via\": ";
        appendJsonQuoted(text, graph.vias[at(call.via)]);
      }
      text += '}';
      deliverWhenFull(out);
    }
  }
  text += first ? "],\n" : "\n  ],\n";

  std::vector<std::int32_t> nowhere;
  std::vector<std::int32_t> twice;
  std::vector<std::int32_t> excluded;
  // The three tests are independent, so a name can stand in more than one list.
  for (const std::int32_t n : namesByName(graph)) {
    const GraphName& name = graph.names[at(n)];
    if (name.routine < 0) nowhere.push_back(n);
    if (name.declarations > 1) twice.push_back(n);
    if (name.excluded) excluded.push_back(n);
  }
  appendNameList(out, graph, "declaredNowhere", nowhere, false);
  appendNameList(out, graph, "declaredMoreThanOnce", twice, false);
  appendNameList(out, graph, "excluded", excluded, true);
  text += "}\n";
}

std::string renderGraphJson(const CallGraph& graph) {
  // This relies on keptOutput() holding the whole text back, since only what is still in out.bytes
  // is returned. The move is spelled out because a member is not moved implicitly on return.
  LineOutput out = keptOutput();
  writeGraphJson(out, graph);
  return std::move(out.bytes);
}

}  // namespace callmap
