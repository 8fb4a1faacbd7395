#include "views/page_data.h"

#include <algorithm>

#include "base/text_field.h"
#include "chart/expansion_lookup.h"
#include "scanner/name_list.h"

namespace callmap {
namespace {

// The walk's deepest level below the root's calls, as in the chart.
constexpr std::int32_t kDeepestLevel = 50;

std::string_view kindName(std::int32_t kind) {
  switch (kind) {
    case kProgramEntry:
      return "PROGRAM";
    case kFunctionEntry:
      return "FUNCTION";
    default:
      return "SUBROUTINE";
  }
}

bool isShellWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_./=,+:@%").find(c) != std::string_view::npos;
}

// The records the builder works on: each name one routine number, each routine's shown block.
struct Tables {
  const NameList& names;
  const RoutineIndex& routines;
  ExpansionLookup lookup;
  std::vector<std::int32_t> routineOfName;  // per first NameList position of a name

  std::int32_t routineOf(std::int32_t entry) const {
    return routineOfName[at(lookup.nameOf[at(entry)])];
  }
  std::int32_t firstEntry(std::int32_t k) const { return routines.decl[at(k)] + 1; }
  std::int32_t lastEntry(std::int32_t k) const { return routines.decl[at(k + 1)] - 1; }
  std::uint8_t flagsOf(std::int32_t entry) const {
    return names.kinds[at(entry)] == kFunctionReferenceEntry ? kFunctionReferenceFlag : 0;
  }
};

// Every distinct name, in byte order, as a routine of the page.
void addRoutines(PageData& page, Tables& t) {
  std::vector<std::int32_t> firsts;
  for (std::int32_t p = 1; p <= t.names.nameCount; ++p) {
    if (t.lookup.nameOf[at(p)] == p) firsts.push_back(p);
  }
  std::sort(firsts.begin(), firsts.end(), [&](std::int32_t a, std::int32_t b) {
    return nameAt(t.names, a) < nameAt(t.names, b);
  });
  t.routineOfName.assign(at(t.names.nameCount) + 1, -1);
  page.routines.resize(firsts.size());
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    t.routineOfName[at(firsts[i])] = static_cast<std::int32_t>(i);
    page.routines[i].name = nameAt(t.names, firsts[i]);
  }
  for (std::int32_t k = 1; k <= t.routines.routineCount; ++k) {
    const std::int32_t decl = t.routines.decl[at(k)];
    PageRoutine& routine = page.routines[at(t.routineOf(decl))];
    if (routine.kind.empty()) routine.kind = kindName(t.names.kinds[at(decl)]);
  }
}

// Each routine's calls: those of the block the walk expands it into, each callee once.
void addCalls(PageData& page, const Tables& t) {
  page.calls.assign(page.routines.size(), {});
  std::vector<std::uint8_t> hasBlock(page.routines.size(), 0);
  std::vector<std::int32_t> seen(page.routines.size(), -1);
  for (std::int32_t k = 1; k <= t.routines.routineCount; ++k) {
    const std::int32_t r = t.routineOf(t.routines.decl[at(k)]);
    if (t.firstEntry(k) > t.lastEntry(k) || hasBlock[at(r)] != 0) continue;
    hasBlock[at(r)] = 1;
    for (std::int32_t e = t.firstEntry(k); e <= t.lastEntry(k); ++e) {
      const std::int32_t callee = t.routineOf(e);
      if (seen[at(callee)] == r) continue;
      seen[at(callee)] = r;
      page.calls[at(r)].push_back({callee, t.flagsOf(e)});
    }
  }
}

void markReached(PageData& page, std::int32_t root) {
  std::vector<std::int32_t> todo = {root};
  page.routines[at(root)].reached = true;
  while (!todo.empty()) {
    const std::int32_t r = todo.back();
    todo.pop_back();
    for (const PageCall& call : page.calls[at(r)]) {
      if (page.routines[at(call.routine)].reached) continue;
      page.routines[at(call.routine)].reached = true;
      todo.push_back(call.routine);
    }
  }
}

// The pruned walk: each routine expanded at its first line that may descend; a later line of
// it refers to that one. A line the depth limit keeps a leaf refers to the routine's expansion
// too, wherever that is.
void addTree(PageData& page, const Tables& t, std::int32_t mainRoutine, std::int32_t maxLevels) {
  struct Level {
    std::int32_t cursor;
    std::int32_t last;
  };
  std::vector<std::int32_t> expandedAt(at(t.routines.routineCount) + 1, -1);
  expandedAt[at(mainRoutine)] = 0;
  page.tree.push_back({t.routineOf(t.routines.decl[at(mainRoutine)]), 0, 0, -1});
  std::vector<Level> levels = {{t.firstEntry(mainRoutine), t.lastEntry(mainRoutine)}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.cursor > level.last) {
      levels.pop_back();
      continue;
    }
    const std::int32_t entry = level.cursor++;
    const auto depth = static_cast<std::int32_t>(levels.size());
    const auto line = static_cast<std::int32_t>(page.tree.size());
    page.tree.push_back({t.routineOf(entry), depth, t.flagsOf(entry), -1});
    const std::int32_t k = firstExpansionRoutine(t.lookup, entry);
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
    if (page.tree[i + 1].depth > page.tree[i].depth)
      expansion[at(page.tree[i].routine)] = static_cast<std::int32_t>(i);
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

PageData buildPageData(const NameList& names, const RoutineIndex& routines,
                       std::string_view mainProgramName, std::int32_t maxSublevels) {
  PageData page;
  Tables t{names, routines, buildExpansionLookup(names, routines), {}};
  addRoutines(page, t);
  addCalls(page, t);

  // The root is the first routine declared with the program's name, as in the chart.
  std::int32_t mainRoutine = 0;
  for (std::int32_t k = 1; k <= routines.routineCount && mainRoutine == 0; ++k) {
    if (fieldsEqual(nameAt(names, routines.decl[at(k)]), mainProgramName)) mainRoutine = k;
  }
  if (mainRoutine == 0) return page;
  markReached(page, t.routineOf(routines.decl[at(mainRoutine)]));
  addTree(page, t, mainRoutine, maxSublevels);
  return page;
}

}  // namespace callmap
