#include "views/page_data.h"

#include <algorithm>

#include "chart/expansion_lookup.h"
#include "chart/tree_walk.h"
#include "graph/call_graph.h"
#include "graph/chart_blocks.h"
#include "graph/graph_builder.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

bool isShellWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_./=,+:@%").find(c) != std::string_view::npos;
}

// Every name the sites record as a routine of the page, in name order (`namesInOrder`, the
// graph's names sorted); `pageOf` maps graph names.
void addRoutines(PageData& page, const CallGraph& graph,
                 const std::vector<std::int32_t>& namesInOrder, std::vector<std::int32_t>& pageOf) {
  pageOf.assign(graph.names.size(), -1);
  // Room for the names only the blocks hold too (addBlockNames): every name of the graph.
  page.routines.reserve(graph.names.size());
  page.routines.resize(namesInOrder.size());
  for (std::size_t i = 0; i < namesInOrder.size(); ++i) {
    const GraphName& name = graph.names[at(namesInOrder[i])];
    PageRoutine& routine = page.routines[i];
    pageOf[at(namesInOrder[i])] = static_cast<std::int32_t>(i);
    routine.name = name.text;
    if (name.routine < 0) continue;
    const GraphRoutine& declaration = graph.routines[at(name.routine)];
    routine.kind = routineKindWord(declaration.kind);
    routine.file = declaration.place.file;
    routine.line = declaration.place.line;
  }
}

// Each name's calls: those of the routine it is used by (an ENTRY's are its holder's), each
// callee once. A name is reached when the root reaches its routine, or a reached routine calls
// it, or it is the root.
void addCalls(PageData& page, const CallGraph& graph, const std::vector<std::int32_t>& namesInOrder,
              const std::vector<std::int32_t>& pageOf) {
  std::vector<std::int32_t> seen(page.routines.size(), -1);
  page.callStart.reserve(page.routines.size() + 1);
  for (std::size_t r = 0; r < namesInOrder.size(); ++r) {
    const GraphName& name = graph.names[at(namesInOrder[r])];
    if (name.routine >= 0) {
      const GraphRoutine& holder = graph.routines[at(graph.routines[at(name.routine)].holder)];
      for (std::int32_t c = holder.firstCall; c < holder.endCall; ++c) {
        const GraphCall& call = graph.calls[at(c)];
        const std::int32_t callee = pageOf[at(call.callee)];
        if (seen[at(callee)] == static_cast<std::int32_t>(r)) continue;
        seen[at(callee)] = static_cast<std::int32_t>(r);
        const std::uint8_t flags =
            (call.kind == CallKind::kReference ? kFunctionReferenceFlag : std::uint8_t{0}) |
            (call.via < 0 ? std::uint8_t{0} : kCandidateFlag);
        page.calls.push_back({callee, flags});
      }
    }
    page.callStart.push_back(static_cast<std::int32_t>(page.calls.size()));
  }
  if (graph.root >= 0) page.routines[at(pageOf[at(graph.root)])].reached = true;
  for (const GraphRoutine& routine : graph.routines) {
    if (!routine.reached) continue;
    page.routines[at(pageOf[at(routine.name)])].reached = true;
    for (std::int32_t c = routine.firstCall; c < routine.endCall; ++c) {
      page.routines[at(pageOf[at(graph.calls[at(c)].callee)])].reached = true;
    }
  }
}

void addLists(PageData& page, const CallGraph& graph, const std::vector<std::int32_t>& namesInOrder,
              const std::vector<std::int32_t>& pageOf) {
  const std::vector<std::int32_t> byName = routinesByName(graph);
  for (std::size_t i = 0; i < byName.size();) {
    const std::int32_t name = graph.routines[at(byName[i])].name;
    std::size_t end = i;
    PageDuplicate twice{pageOf[at(name)], {}, 0};
    for (; end < byName.size() && graph.routines[at(byName[end])].name == name; ++end) {
      const GraphRoutine& routine = graph.routines[at(byName[end])];
      if (byName[end] == graph.names[at(name)].routine) {
        twice.used = static_cast<std::int32_t>(end - i);
      }
      twice.places.push_back(routine.place.file);
      twice.places.push_back(routine.place.line);
    }
    if (end - i > 1) page.declaredTwice.push_back(std::move(twice));
    i = end;
  }
  for (const std::int32_t name : namesInOrder) {
    if (graph.names[at(name)].excluded) page.excluded.push_back(graph.names[at(name)].text);
  }
}

// The blocks the walk read, with the page routine of each graph name.
struct Tables {
  const ChartBlocks& blocks;
  const std::vector<std::int32_t>& pageOf;
  ExpansionLookup lookup;

  std::int32_t firstEntry(std::int32_t k) const { return blocks.start[at(k)] + 1; }
  std::int32_t lastEntry(std::int32_t k) const { return blocks.start[at(k + 1)] - 1; }
  std::int32_t pageOfEntry(std::int32_t entry) const {
    return pageOf[at(blocks.entries[at(entry)].name)];
  }
  std::uint8_t flagsOf(std::int32_t entry) const {
    switch (blocks.entries[at(entry)].kind) {
      case kFunctionReferenceEntry:
        return kFunctionReferenceFlag;
      case kCandidateCallEntry:
        return kCandidateFlag;
      case kCandidateReferenceEntry:
        return kFunctionReferenceFlag | kCandidateFlag;
      default:
        return 0;
    }
  }
};

// The names of the blocks that no site records (the line of an open generic or binding, above
// its candidates) as routines of the page too, in the order of their first entry.
void addBlockNames(PageData& page, const CallGraph& graph, const ChartBlocks& blocks,
                   std::vector<std::int32_t>& pageOf) {
  for (std::size_t p = 1; p < blocks.entries.size(); ++p) {
    const std::int32_t name = blocks.entries[p].name;
    if (pageOf[at(name)] >= 0) continue;
    pageOf[at(name)] = static_cast<std::int32_t>(page.routines.size());
    page.routines.emplace_back();
    page.routines.back().name = graph.names[at(name)].text;
    page.callStart.push_back(page.callStart.back());
  }
}

// The pruned walk: each routine expanded at its first line that may descend; a later line of
// it refers to that one. A line the depth limit keeps a leaf refers to the routine's expansion
// too, wherever that is.
void addTree(PageData& page, const Tables& t, std::int32_t rootRoutine, std::int32_t maxLevels) {
  struct Level {
    std::int32_t cursor;
    std::int32_t last;
  };
  std::vector<std::int32_t> expandedAt(at(t.blocks.count) + 1, -1);
  expandedAt[at(rootRoutine)] = 0;
  // Each block is shown once at most, each of its entries on a line: room for them all.
  page.tree.reserve(t.blocks.entries.size());
  page.tree.push_back({t.pageOfEntry(t.blocks.start[at(rootRoutine)]), -1, 0, 0});
  std::vector<Level> levels = {{t.firstEntry(rootRoutine), t.lastEntry(rootRoutine)}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.cursor > level.last) {
      levels.pop_back();
      continue;
    }
    const std::int32_t entry = level.cursor++;
    const auto depth = static_cast<std::int32_t>(levels.size());
    const auto line = static_cast<std::int32_t>(page.tree.size());
    page.tree.push_back(
        {t.pageOfEntry(entry), -1, static_cast<std::int16_t>(depth), t.flagsOf(entry)});
    const std::int32_t k = firstExpansionRoutine(t.lookup, t.blocks, entry);
    if (k == 0) continue;
    if (expandedAt[at(k)] >= 0) {
      page.tree.back().see = expandedAt[at(k)];
    } else if (depth - 1 < maxLevels && depth - 1 < kDeepestLevel) {
      expandedAt[at(k)] = line;
      levels.push_back({t.firstEntry(k), t.lastEntry(k)});
    }
  }

  std::vector<std::int32_t> expansion(page.routines.size(), -1);
  for (std::size_t i = 0; i + 1 < page.tree.size(); ++i) {
    if (page.tree[i + 1].depth > page.tree[i].depth) {
      expansion[at(page.tree[i].routine)] = static_cast<std::int32_t>(i);
    }
  }
  for (std::size_t i = 1; i < page.tree.size(); ++i) {
    PageTreeLine& line = page.tree[i];
    const std::int32_t shown = expansion[at(line.routine)];
    if (line.see < 0 && shown >= 0 && shown != static_cast<std::int32_t>(i)) line.see = shown;
  }
}

}  // namespace

std::string commandLineText(const std::vector<std::string>& arguments) {
  std::string text = "callmap";
  for (const std::string& argument : arguments) {
    text += ' ';
    if (!argument.empty() && std::all_of(argument.begin(), argument.end(), isShellWordByte)) {
      text += argument;
      continue;
    }
    text += '\'';
    for (const char c : argument) {
      if (c == '\'') {
        text += "'\\''";
      } else {
        text += c;
      }
    }
    text += '\'';
  }
  return text;
}

PageData buildPageData(const CallGraph& graph, const ChartBlocks& blocks, std::string_view root,
                       std::int32_t maxSublevels) {
  PageData page;
  page.files = graph.files;
  std::vector<std::int32_t> pageOf;
  const std::vector<std::int32_t> namesInOrder = namesByName(graph);
  addRoutines(page, graph, namesInOrder, pageOf);
  addCalls(page, graph, namesInOrder, pageOf);
  addLists(page, graph, namesInOrder, pageOf);

  addBlockNames(page, graph, blocks, pageOf);
  const Tables t{blocks, pageOf, buildExpansionLookup(blocks, graph.names.size())};
  if (const std::int32_t k = rootBlock(graph, blocks, root); k != 0) {
    addTree(page, t, k, maxSublevels);
  }
  return page;
}

}  // namespace callmap
