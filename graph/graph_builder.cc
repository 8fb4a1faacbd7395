#include "graph/graph_builder.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "base/text_field.h"
#include "graph/name_filter.h"

namespace callmap {
namespace {

RoutineKind routineKindOf(EntryKind kind) {
  switch (kind) {
    case kProgramEntry:
      return RoutineKind::kProgram;
    case kFunctionEntry:
      return RoutineKind::kFunction;
    default:
      return RoutineKind::kSubroutine;
  }
}

struct NameTable {
  CallGraph& graph;
  std::unordered_map<std::string_view, std::int32_t> numbers;

  std::int32_t numberOf(std::string_view name) {
    const auto found = numbers.find(name);
    if (found != numbers.end()) return found->second;
    const auto number = static_cast<std::int32_t>(graph.names.size());
    graph.names.push_back({std::string(name)});
    numbers.emplace(name, number);
    return number;
  }

  // The number of a name that a site holds, found once per name of the log.
  std::vector<std::int32_t> ofSiteName;  // per name of the log: its number, or -1
  std::int32_t recordedNumberOf(const SiteLog& log, const NameSite& site) {
    std::int32_t& number = ofSiteName[at(site.name)];
    if (number < 0) {
      number = numberOf(siteName(log, site));
      graph.names[at(number)].recorded = true;
    }
    return number;
  }
};

// The blocks of the NameList as the scanning pass left them, each name numbered.
void addBlocks(ChartBlocks& blocks, NameTable& table, const NameList& names,
               const RoutineIndex& routines) {
  blocks.entries.resize(at(names.nameCount) + 1);
  for (std::int32_t p = 1; p <= names.nameCount; ++p) {
    blocks.entries[at(p)] = {table.numberOf(nameAt(names, p)), names.kinds[at(p)]};
  }
  blocks.count = routines.routineCount;
  blocks.start = routines.decl;
  // An entry point's name that no block holds is not called, so it never expands.
  for (const EntryPoint& e : routines.entryPoints) {
    if (const auto found = table.numbers.find(e.name); found != table.numbers.end()) {
      blocks.entryPoints.push_back({found->second, e.routine});
    }
  }
}

// Whether stored declaration k (from 1) of the RoutineIndex holds a reference entry.
bool holdsReference(const RoutineIndex& routines, std::int32_t k) {
  return routines.decl[at(k + 1)] > routines.decl[at(k)] + 1;
}

// An ENTRY reached leads into the routine holding it, which is reached with it.
void markReached(CallGraph& graph, std::int32_t rootRoutine) {
  std::vector<std::int32_t> queue;
  const auto reach = [&](std::int32_t r) {
    if (graph.routines[at(r)].reached) return;
    graph.routines[at(r)].reached = true;
    queue.push_back(graph.routines[at(r)].holder);
    graph.routines[at(graph.routines[at(r)].holder)].reached = true;
  };
  reach(rootRoutine);
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const GraphRoutine& caller = graph.routines[at(queue[next])];
    for (std::int32_t c = caller.firstCall; c < caller.endCall; ++c) {
      const std::int32_t r = graph.names[at(graph.calls[at(c)].callee)].routine;
      if (r >= 0) reach(r);
    }
  }
}

}  // namespace

CallGraph buildCallGraph(SiteLog& log, const NameList& names, const RoutineIndex& routines,
                         const std::vector<std::string>& files, std::string_view root,
                         bool functionReferences, const std::vector<std::string>& excluded) {
  CallGraph graph;
  if (log.recording) graph.files = files;
  graph.functionReferences = functionReferences;
  NameTable table{graph, {}, std::vector<std::int32_t>(siteNameCount(log.names), -1)};
  // Names are numbered in the order they appear, the blocks' first; the lookup's keys are views
  // into the NameList and the log, so the names may move as they grow. A name stands many times
  // in the NameList and the log: the names are far fewer than their entries and sites.
  addBlocks(graph.blocks, table, names, routines);

  graph.routines.reserve(log.declarations.size());
  std::vector<std::uint8_t> expands;  // per routine: the chart expands this declaration
  std::int32_t stored = 0;
  std::int32_t holder = 0;  // the routine an ENTRY belongs to
  for (const DeclarationSite& d : log.declarations) {
    GraphRoutine routine;
    routine.name = table.recordedNumberOf(log, d.site);
    routine.kind = d.entry ? RoutineKind::kEntry : routineKindOf(d.site.kind);
    routine.place = {d.site.file, d.site.line};
    routine.refused = d.refused;
    if (!d.entry) holder = static_cast<std::int32_t>(graph.routines.size());
    routine.holder = holder;
    graph.routines.push_back(routine);
    // An entry leads into its routine's block; a refused declaration stores none.
    if (d.entry) {
      expands.push_back(expands[at(holder)]);
    } else {
      if (!d.refused) ++stored;
      expands.push_back(!d.refused && holdsReference(routines, stored));
    }
  }

  // The declaration each name is used by.
  for (std::size_t r = 0; r < graph.routines.size(); ++r) {
    const GraphRoutine& routine = graph.routines[r];
    GraphName& name = graph.names[at(routine.name)];
    ++name.declarations;
    if (routine.refused) continue;
    if (name.routine < 0 || (expands[r] && !expands[at(name.routine)])) {
      name.routine = static_cast<std::int32_t>(r);
    }
  }

  std::vector<std::int32_t> viaOf(siteNameCount(log.names), -1);  // per name of the log
  // Each call leaves the log as it joins the graph, so that the calls are never held twice.
  std::vector<std::int32_t> callCount(graph.routines.size(), 0);
  auto candidate = log.candidates.begin();
  CallHolders holders;
  for (std::size_t k = 0; !log.calls.empty(); log.calls.pop_front(), ++k) {
    const CallSite& c = log.calls.front();
    ++callCount[at(holderOf(log.declarations, holders, k))];
    GraphCall call;
    call.callee = table.recordedNumberOf(log, siteOfCall(c));
    call.kind = c.reference != 0 ? CallKind::kReference : CallKind::kCall;
    call.place = {c.file, static_cast<std::int32_t>(c.line)};
    if (candidate != log.candidates.end() && candidate->call == k) {
      const std::int32_t via = (candidate++)->via;
      if (viaOf[at(via)] < 0) {
        viaOf[at(via)] = static_cast<std::int32_t>(graph.vias.size());
        graph.vias.emplace_back(siteNameText(log.names, via));
      }
      call.via = viaOf[at(via)];
    }
    graph.calls.push_back(call);
  }
  graph.names.shrink_to_fit();
  // The calls of a routine follow one another; a routine without calls has an empty range
  // where its successor's begins.
  std::int32_t c = 0;
  for (std::size_t r = 0; r < graph.routines.size(); ++r) {
    graph.routines[r].firstCall = c;
    c += callCount[r];
    graph.routines[r].endCall = c;
  }

  if (!excluded.empty()) {
    for (GraphName& name : graph.names) name.excluded = isExcludedName(excluded, name.text);
  }

  const std::string_view rootName = withoutTrailingBlanks(root);
  if (const auto found = table.numbers.find(rootName);
      found != table.numbers.end() && graph.names[at(found->second)].recorded) {
    graph.root = found->second;
    for (std::size_t r = 0; r < graph.routines.size(); ++r) {
      if (graph.routines[r].name == graph.root && !graph.routines[r].refused) {
        markReached(graph, static_cast<std::int32_t>(r));
        break;
      }
    }
  }
  return graph;
}

std::vector<std::int32_t> routinesByName(const CallGraph& graph) {
  std::vector<std::int32_t> order(graph.routines.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return graph.names[at(graph.routines[at(a)].name)].text <
           graph.names[at(graph.routines[at(b)].name)].text;
  });
  return order;
}

std::vector<std::int32_t> namesByName(const CallGraph& graph) {
  std::vector<std::int32_t> order;
  for (std::size_t n = 0; n < graph.names.size(); ++n) {
    if (graph.names[n].recorded) order.push_back(static_cast<std::int32_t>(n));
  }
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return graph.names[at(a)].text < graph.names[at(b)].text;
  });
  return order;
}

}  // namespace callmap
