#include "views/graph_json.h"

#include <vector>

#include "graph/graph_builder.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

std::string_view boolean(bool value) {
  return value ? "true" : "false";
}

void appendPlace(std::string& text, const CallGraph& graph, const SourcePlace& place) {
  text += ", \"file\": ";
  text += jsonQuoted(graph.files[at(place.file)]);
  text += ", \"line\": ";
  text += std::to_string(place.line);
}

void appendNameList(std::string& text, const CallGraph& graph, std::string_view key,
                    const std::vector<std::int32_t>& names, bool last) {
  text += "  \"";
  text += key;
  text += "\": [";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += jsonQuoted(graph.names[at(names[i])].text);
  }
  text += last ? "]\n" : "],\n";
}

// Opens an array whose elements stand one to a line.
void appendElementSeparator(std::string& text, bool first) {
  text += first ? "\n    " : ",\n    ";
}

}  // namespace

std::string jsonQuoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      quoted += "\\u00";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else if (byte >= 0x80) {
      quoted += static_cast<char>(0xc0 | byte >> 6);
      quoted += static_cast<char>(0x80 | (byte & 0x3f));
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string renderGraphJson(const CallGraph& graph) {
  std::string text = "{\n  \"root\": ";
  text += graph.root >= 0 ? jsonQuoted(graph.names[at(graph.root)].text) : "null";
  text += ",\n  \"functionReferences\": ";
  text += boolean(graph.functionReferences);
  text += ",\n  \"routines\": [";

  const std::vector<std::int32_t> routines = routinesByName(graph);
  bool first = true;
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    appendElementSeparator(text, first);
    first = false;
    text += "{\"name\": ";
    text += jsonQuoted(graph.names[at(routine.name)].text);
    text += ", \"kind\": ";
    text += jsonQuoted(routineKindWord(routine.kind));
    appendPlace(text, graph, routine.place);
    text += ", \"reached\": ";
    text += boolean(routine.reached);
    text += ", \"used\": ";
    text += boolean(graph.names[at(routine.name)].routine == r);
    if (routine.kind == RoutineKind::kEntry) {
      text += ", \"entryOf\": ";
      text += jsonQuoted(graph.names[at(graph.routines[at(routine.holder)].name)].text);
    }
    text += '}';
  }
  text += first ? "],\n" : "\n  ],\n";

  text += "  \"calls\": [";
  first = true;
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    for (std::int32_t c = routine.firstCall; c < routine.endCall; ++c) {
      const GraphCall& call = graph.calls[at(c)];
      appendElementSeparator(text, first);
      first = false;
      text += "{\"caller\": ";
      text += jsonQuoted(graph.names[at(routine.name)].text);
      text += ", \"callee\": ";
      text += jsonQuoted(graph.names[at(call.callee)].text);
      text += call.kind == CallKind::kCall ? ", \"kind\": \"CALL\"" : ", \"kind\": \"REFERENCE\"";
      appendPlace(text, graph, call.place);
      if (!call.via.empty()) {
        // One of the procedures a generic or a binding may stand for.
        text += ", \"candidate\": true, \"via\": ";
        text += jsonQuoted(call.via);
      }
      text += '}';
    }
  }
  text += first ? "],\n" : "\n  ],\n";

  std::vector<std::int32_t> nowhere;
  std::vector<std::int32_t> twice;
  std::vector<std::int32_t> excluded;
  for (const std::int32_t n : namesByName(graph)) {
    const GraphName& name = graph.names[at(n)];
    if (name.routine < 0) nowhere.push_back(n);
    if (name.declarations > 1) twice.push_back(n);
    if (name.excluded) excluded.push_back(n);
  }
  appendNameList(text, graph, "declaredNowhere", nowhere, false);
  appendNameList(text, graph, "declaredMoreThanOnce", twice, false);
  appendNameList(text, graph, "excluded", excluded, true);
  text += "}\n";
  return text;
}

}  // namespace callmap
