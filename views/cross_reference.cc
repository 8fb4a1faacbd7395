#include "views/cross_reference.h"

#include "graph/graph_builder.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

// One fact per line: a control byte of a file name (a line feed is legal in POSIX names) would
// start a line of its own, one that `grep '^declared nowhere'` could take for a fact. The JSON
// file keeps the name exactly.
void appendPlace(std::string& text, const CallGraph& graph, const SourcePlace& place) {
  text += controlsShown(graph.files[at(place.file)]);
  text += ':';
  text += std::to_string(place.line);
}

const std::string& nameOf(const CallGraph& graph, std::int32_t name) {
  return graph.names[at(name)].text;
}

// Whether calls lead to the routine: it is the one its name is used by.
bool isUsed(const CallGraph& graph, std::int32_t r) {
  return graph.names[at(graph.routines[at(r)].name)].routine == r;
}

// The calls of one caller to one name, grouped in the order of their first site.
struct SiteGroup {
  std::int32_t other = 0;  // the callee's name, or the caller routine
  CallKind kind = CallKind::kCall;
  std::string_view via;  // of candidates: the generic's or binding's line
  std::vector<std::int32_t> calls;
};

void addToGroup(std::vector<SiteGroup>& groups, std::int32_t other, const GraphCall& call,
                std::int32_t c) {
  for (SiteGroup& g : groups) {
    if (g.other == other && g.kind == call.kind && g.via == call.via) {
      g.calls.push_back(c);
      return;
    }
  }
  groups.push_back({other, call.kind, call.via, {c}});
}

// " calls ", " references ", and for a candidate " may call " or " may reference ".
std::string_view verb(const SiteGroup& g, bool callers) {
  const bool call = g.kind == CallKind::kCall;
  if (g.via.empty()) {
    if (callers) return call ? " called by " : " referenced by ";
    return call ? " calls " : " references ";
  }
  if (callers) return call ? " may be called by " : " may be referenced by ";
  return call ? " may call " : " may reference ";
}

// Of a candidate group: " through " and the line it is a candidate of.
void appendVia(std::string& text, const SiteGroup& g) {
  if (g.via.empty()) return;
  text += " through ";
  text += g.via;
}

void appendSites(std::string& text, const CallGraph& graph, const SiteGroup& group) {
  text += " at";
  for (const std::int32_t c : group.calls) {
    text += ' ';
    appendPlace(text, graph, graph.calls[at(c)].place);
  }
  text += '\n';
}

// Per name, the calls that name it, in reading order.
std::vector<std::vector<std::int32_t>> callsOfNames(const CallGraph& graph) {
  std::vector<std::vector<std::int32_t>> calls(graph.names.size());
  for (std::size_t c = 0; c < graph.calls.size(); ++c) {
    calls[at(graph.calls[c].callee)].push_back(static_cast<std::int32_t>(c));
  }
  return calls;
}

// "called by" lines: every caller of the name, once, with its sites.
void appendCallers(std::string& text, const CallGraph& graph, std::string_view prefix,
                   const std::vector<std::int32_t>& calls) {
  std::vector<SiteGroup> groups;
  for (const std::int32_t c : calls) {
    addToGroup(groups, graph.calls[at(c)].caller, graph.calls[at(c)], c);
  }
  for (const SiteGroup& g : groups) {
    text += prefix;
    text += verb(g, true);
    text += nameOf(graph, graph.routines[at(g.other)].name);
    appendVia(text, g);
    appendSites(text, graph, g);
  }
}

void appendRoutine(std::string& text, const CallGraph& graph, std::int32_t r,
                   const std::vector<std::vector<std::int32_t>>& callsOfName) {
  const GraphRoutine& routine = graph.routines[at(r)];
  const std::string& name = nameOf(graph, routine.name);
  text += name;
  text += ' ';
  text += routineKindWord(routine.kind);
  text += ' ';
  appendPlace(text, graph, routine.place);
  text += !isUsed(graph, r) ? " not used\n" : routine.reached ? " reached\n" : " not reached\n";
  if (routine.kind == RoutineKind::kEntry) {
    text += name + " entry of " + nameOf(graph, graph.routines[at(routine.holder)].name) + '\n';
  }

  std::vector<SiteGroup> groups;
  for (std::int32_t c = routine.firstCall; c < routine.endCall; ++c) {
    addToGroup(groups, graph.calls[at(c)].callee, graph.calls[at(c)], c);
  }
  for (const SiteGroup& g : groups) {
    text += name;
    text += verb(g, false);
    text += nameOf(graph, g.other);
    appendVia(text, g);
    appendSites(text, graph, g);
  }
  if (isUsed(graph, r)) appendCallers(text, graph, name, callsOfName[at(routine.name)]);
}

}  // namespace

std::string renderCrossReference(const CallGraph& graph) {
  std::string text = "callmap cross-reference of ";
  text += graph.root >= 0 ? nameOf(graph, graph.root) : std::string();
  text += '\n';
  if (!graph.functionReferences) text += "FUNCTIONs are reached only by CALL: the run had no -F.\n";
  const std::vector<std::int32_t> names = namesByName(graph);
  for (const std::int32_t n : names) {
    if (graph.names[at(n)].excluded) text += "excluded from the charts: " + nameOf(graph, n) + '\n';
  }
  text += '\n';

  const std::vector<std::vector<std::int32_t>> callsOfName = callsOfNames(graph);
  const std::vector<std::int32_t> routines = routinesByName(graph);
  for (const std::int32_t r : routines) appendRoutine(text, graph, r, callsOfName);
  text += '\n';

  for (const std::int32_t n : names) {
    if (graph.names[at(n)].routine >= 0) continue;
    appendCallers(text, graph, "declared nowhere: " + nameOf(graph, n), callsOfName[at(n)]);
  }
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    if (routine.reached || !isUsed(graph, r)) continue;
    text += "not reached: " + nameOf(graph, routine.name) + ' ';
    text += routineKindWord(routine.kind);
    text += ' ';
    appendPlace(text, graph, routine.place);
    text += '\n';
  }
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    if (graph.names[at(routine.name)].declarations < 2) continue;
    text += "declared more than once: " + nameOf(graph, routine.name) + ' ';
    text += routineKindWord(routine.kind);
    text += ' ';
    appendPlace(text, graph, routine.place);
    text += isUsed(graph, r) ? " used\n" : " not used\n";
  }
  return text;
}

}  // namespace callmap
