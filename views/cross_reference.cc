#include "views/cross_reference.h"

#include <algorithm>

#include "base/text_field.h"
#include "graph/graph_builder.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

// What a place is written from: each file's name as the places show it. One fact per line: a
// control byte of a file name (a line feed is legal in POSIX names) would start a line of its
// own, one that `grep '^declared nowhere'` could take for a fact; it is shown as '?'. The JSON
// file keeps the name exactly.
struct Places {
  const CallGraph& graph;
  std::vector<std::string> shownFiles;
};

std::vector<std::string> shownFiles(const CallGraph& graph) {
  std::vector<std::string> shown;
  shown.reserve(graph.files.size());
  for (const std::string& file : graph.files) shown.push_back(controlsShown(file));
  return shown;
}

void appendPlace(std::string& text, const Places& places, const SourcePlace& place) {
  text += places.shownFiles[at(place.file)];
  text += ':';
  appendDecimal(text, place.line);
}

const std::string& nameOf(const CallGraph& graph, std::int32_t name) {
  return graph.names[at(name)].text;
}

// Whether calls lead to the routine: it is the one its name is used by.
bool isUsed(const CallGraph& graph, std::int32_t r) {
  return graph.names[at(graph.routines[at(r)].name)].routine == r;
}

// The calls of one caller to one name (or of one name by one caller), in the order of their
// first site.
struct SiteGroup {
  std::int32_t other = 0;  // the callee's name, or the caller routine
  CallKind kind = CallKind::kCall;
  std::int32_t via = -1;   // of candidates: the generic's or binding's line
  std::int32_t next = -1;  // the group made before it with the same `other`, or -1
  std::int32_t first = 0;  // its calls are Grouping::sites[first, first + count)
  std::int32_t count = 0;
};

// Groups a list of calls; reused from list to list. A group is found through the last one made
// for its `other` (a name or a routine), so a list costs the same however many groups it makes.
struct Grouping {
  std::vector<std::int32_t> lastGroup;  // per name or routine: valid where `round` matches
  std::vector<std::int32_t> round;
  std::int32_t rounds = 0;
  std::vector<SiteGroup> groups;
  std::vector<std::int32_t> groupOfSite;
  std::vector<std::int32_t> sites;  // the calls, group after group, each group in list order
};

// Groups `calls`: by callee (or, given each call's caller, by caller), kind and line, in order
// of their first call.
void groupCalls(Grouping& g, const CallGraph& graph, const std::int32_t* calls, std::size_t count,
                const std::vector<std::int32_t>* callerOf) {
  ++g.rounds;
  g.groups.clear();
  g.groupOfSite.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const GraphCall& call = graph.calls[at(calls[i])];
    const std::int32_t other = callerOf != nullptr ? (*callerOf)[at(calls[i])] : call.callee;
    std::int32_t found = g.round[at(other)] == g.rounds ? g.lastGroup[at(other)] : -1;
    const std::int32_t last = found;
    while (found >= 0 &&
           (g.groups[at(found)].kind != call.kind || g.groups[at(found)].via != call.via)) {
      found = g.groups[at(found)].next;
    }
    if (found < 0) {
      found = static_cast<std::int32_t>(g.groups.size());
      g.groups.push_back({other, call.kind, call.via, last, 0, 0});
      g.lastGroup[at(other)] = found;
      g.round[at(other)] = g.rounds;
    }
    ++g.groups[at(found)].count;
    g.groupOfSite.push_back(found);
  }
  std::int32_t first = 0;
  for (SiteGroup& group : g.groups) {
    group.first = first;
    first += group.count;
    group.count = 0;
  }
  g.sites.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    SiteGroup& group = g.groups[at(g.groupOfSite[i])];
    g.sites[at(group.first + group.count++)] = calls[i];
  }
}

// " calls ", " references ", and for a candidate " may call " or " may reference ".
std::string_view verb(const SiteGroup& g, bool callers) {
  const bool call = g.kind == CallKind::kCall;
  if (g.via < 0) {
    if (callers) return call ? " called by " : " referenced by ";
    return call ? " calls " : " references ";
  }
  if (callers) return call ? " may be called by " : " may be referenced by ";
  return call ? " may call " : " may reference ";
}

// Of a candidate group: " through " and the line it is a candidate of.
void appendVia(std::string& text, const CallGraph& graph, const SiteGroup& g) {
  if (g.via < 0) return;
  text += " through ";
  text += graph.vias[at(g.via)];
}

void appendSites(std::string& text, const Places& places, const Grouping& grouping,
                 const SiteGroup& group) {
  text += " at";
  for (std::int32_t i = group.first; i < group.first + group.count; ++i) {
    text += ' ';
    appendPlace(text, places, places.graph.calls[at(grouping.sites[at(i)])].place);
  }
  text += '\n';
}

// Per name, the calls that name it, in reading order: calls[start[n], start[n + 1]); and per
// call the routine it is a call of.
struct CallsOfNames {
  std::vector<std::int32_t> start;
  std::vector<std::int32_t> calls;
  std::vector<std::int32_t> callerOf;
};

CallsOfNames callsOfNames(const CallGraph& graph) {
  CallsOfNames of;
  of.start.assign(graph.names.size() + 1, 0);
  for (const GraphCall& call : graph.calls) ++of.start[at(call.callee) + 1];
  for (std::size_t n = 0; n < graph.names.size(); ++n) of.start[n + 1] += of.start[n];
  std::vector<std::int32_t> filled(of.start.begin(), of.start.end() - 1);
  of.calls.resize(graph.calls.size());
  for (std::size_t c = 0; c < graph.calls.size(); ++c) {
    of.calls[at(filled[at(graph.calls[c].callee)]++)] = static_cast<std::int32_t>(c);
  }
  of.callerOf.resize(graph.calls.size());
  for (std::size_t r = 0; r < graph.routines.size(); ++r) {
    for (std::int32_t c = graph.routines[r].firstCall; c < graph.routines[r].endCall; ++c) {
      of.callerOf[at(c)] = static_cast<std::int32_t>(r);
    }
  }
  return of;
}

// What every routine's lines read.
struct Tables {
  const CallGraph& graph;
  Places places;
  CallsOfNames callsOfName;
  Grouping grouping;
  std::vector<std::int32_t> ownCalls;  // the calls of the routine being written
};

// "called by" lines: every caller of name `n`, once, with its sites.
void appendCallers(LineOutput& out, Tables& t, std::string_view prefix, std::int32_t n) {
  const CallGraph& graph = t.graph;
  const std::int32_t first = t.callsOfName.start[at(n)];
  groupCalls(t.grouping, graph, t.callsOfName.calls.data() + first,
             at(t.callsOfName.start[at(n) + 1] - first), &t.callsOfName.callerOf);
  for (const SiteGroup& g : t.grouping.groups) {
    out.bytes += prefix;
    out.bytes += verb(g, true);
    out.bytes += nameOf(graph, graph.routines[at(g.other)].name);
    appendVia(out.bytes, graph, g);
    appendSites(out.bytes, t.places, t.grouping, g);
    deliverWhenFull(out);
  }
}

void appendRoutine(LineOutput& out, Tables& t, std::int32_t r) {
  const CallGraph& graph = t.graph;
  std::string& text = out.bytes;
  const GraphRoutine& routine = graph.routines[at(r)];
  const std::string& name = nameOf(graph, routine.name);
  text += name;
  text += ' ';
  text += routineKindWord(routine.kind);
  text += ' ';
  appendPlace(text, t.places, routine.place);
  text += !isUsed(graph, r) ? " not used\n" : routine.reached ? " reached\n" : " not reached\n";
  if (routine.kind == RoutineKind::kEntry) {
    text += name;
    text += " entry of ";
    text += nameOf(graph, graph.routines[at(routine.holder)].name);
    text += '\n';
  }

  t.ownCalls.clear();
  for (std::int32_t c = routine.firstCall; c < routine.endCall; ++c) t.ownCalls.push_back(c);
  groupCalls(t.grouping, graph, t.ownCalls.data(), t.ownCalls.size(), nullptr);
  for (const SiteGroup& g : t.grouping.groups) {
    text += name;
    text += verb(g, false);
    text += nameOf(graph, g.other);
    appendVia(text, graph, g);
    appendSites(text, t.places, t.grouping, g);
    deliverWhenFull(out);
  }
  if (isUsed(graph, r)) appendCallers(out, t, name, routine.name);
  deliverWhenFull(out);
}

// "KIND FILE:LINE" of a routine, after its name.
void appendKindAndPlace(std::string& text, const Places& places, const GraphRoutine& routine) {
  text += ' ';
  text += routineKindWord(routine.kind);
  text += ' ';
  appendPlace(text, places, routine.place);
}

}  // namespace

void writeCrossReference(LineOutput& out, const CallGraph& graph) {
  std::string& text = out.bytes;
  text += "callmap cross-reference of ";
  if (graph.root >= 0) text += nameOf(graph, graph.root);
  text += '\n';
  if (!graph.functionReferences) text += "FUNCTIONs are reached only by CALL: the run had no -F.\n";
  const std::vector<std::int32_t> names = namesByName(graph);
  for (const std::int32_t n : names) {
    if (!graph.names[at(n)].excluded) continue;
    text += "excluded from the charts: ";
    text += nameOf(graph, n);
    text += '\n';
    deliverWhenFull(out);
  }
  text += '\n';

  Tables t{graph, {graph, shownFiles(graph)}, callsOfNames(graph), {}, {}};
  const std::size_t others = std::max(graph.names.size(), graph.routines.size());
  t.grouping.lastGroup.assign(others, -1);
  t.grouping.round.assign(others, 0);
  const std::vector<std::int32_t> routines = routinesByName(graph);
  for (const std::int32_t r : routines) appendRoutine(out, t, r);
  text += '\n';

  std::string prefix;
  for (const std::int32_t n : names) {
    if (graph.names[at(n)].routine >= 0) continue;
    prefix = "declared nowhere: ";
    prefix += nameOf(graph, n);
    appendCallers(out, t, prefix, n);
  }
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    if (routine.reached || !isUsed(graph, r)) continue;
    text += "not reached: ";
    text += nameOf(graph, routine.name);
    appendKindAndPlace(text, t.places, routine);
    text += '\n';
    deliverWhenFull(out);
  }
  for (const std::int32_t r : routines) {
    const GraphRoutine& routine = graph.routines[at(r)];
    if (graph.names[at(routine.name)].declarations < 2) continue;
    text += "declared more than once: ";
    text += nameOf(graph, routine.name);
    appendKindAndPlace(text, t.places, routine);
    text += isUsed(graph, r) ? " used\n" : " not used\n";
    deliverWhenFull(out);
  }
}

std::string renderCrossReference(const CallGraph& graph) {
  LineOutput out = keptOutput();
  writeCrossReference(out, graph);
  return std::move(out.bytes);
}

}  // namespace callmap
