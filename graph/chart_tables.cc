/*
 * Rebuilds the chart's tables, either without excluded references or with callers in place of
 * callees. Both rebuilds read the old tables in entry order and feed a writer that keeps its own
 * copies. The writer replaces the old tables only at the end, because the name views being read
 * point into them.
 */
#include "graph/chart_tables.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "graph/name_filter.h"

namespace callmap {
namespace {

// Tables filled entry by entry, as the scanning pass fills them.
struct TableWriter {
  NameList names;
  RoutineIndex routines;

  TableWriter() {
    // Index 0 is a filler, as entries count from 1. Entry p's text runs from starts[p] to starts[p
    // + 1]: adding MAIN, then SUB gives 0, 0, 4, 7.
    names.starts.assign(2, 0);
    names.kinds.assign(1, 0);
    routines.decl.assign(1, 0);
  }

  void add(std::string_view name, std::int32_t kind) {
    ++names.nameCount;
    names.text.append(name);
    names.starts.push_back(static_cast<std::uint32_t>(names.text.size()));
    names.kinds.push_back(kind);
    if (isDeclarationKind(kind)) {
      ++routines.routineCount;
      routines.decl.push_back(names.nameCount);
    }
  }

  void close(NameList& toNames, RoutineIndex& toRoutines) {
    // Gives the last block an end at decl[k + 1], like the others.
    routines.decl.push_back(names.nameCount + 1);
    toNames = std::move(names);
    toRoutines = std::move(routines);
  }
};

}  // namespace

void leaveOutExcluded(NameList& names, RoutineIndex& routines,
                      const std::vector<std::string>& patterns) {
  if (patterns.empty()) return;
  TableWriter w;
  for (std::int32_t p = 1; p <= names.nameCount; ++p) {
    const std::int32_t kind = names.kinds[at(p)];
    if (!isDeclarationKind(kind) && isExcludedName(patterns, nameAt(names, p))) continue;
    w.add(nameAt(names, p), kind);
  }
  // Every declaration stays, so the routines keep their numbers and their ENTRY points.
  w.routines.entryPoints = std::move(routines.entryPoints);
  w.routines.entryKinds = std::move(routines.entryKinds);
  // Comes last, as it overwrites the tables read above.
  w.close(names, routines);
}

void turnCallsAround(NameList& names, RoutineIndex& routines) {
  // Each distinct name as a number, in order of first appearance.
  std::unordered_map<std::string_view, std::int32_t> numbers;
  std::vector<std::string_view> texts;
  std::vector<std::int32_t> numberAt(at(names.nameCount) + 1, 0);
  for (std::int32_t p = 1; p <= names.nameCount; ++p) {
    const auto [it, added] =
        numbers.emplace(nameAt(names, p), static_cast<std::int32_t>(texts.size()));
    if (added) texts.push_back(it->first);
    numberAt[at(p)] = it->second;
  }
  // This default lets a name that is only referenced still open a block in the writer.
  std::vector<std::int32_t> declaredKind(texts.size(), kSubroutineEntry);
  std::vector<std::uint8_t> declared(texts.size(), 0);
  struct Caller {
    std::int32_t name;
    std::int32_t kind;
  };
  std::vector<std::vector<Caller>> callers(texts.size());
  std::unordered_set<std::uint64_t> pairs;
  for (std::int32_t k = 1; k <= routines.routineCount; ++k) {
    const std::int32_t first = routines.decl[at(k)];
    const std::int32_t caller = numberAt[at(first)];
    if (declared[at(caller)] == 0) {
      declared[at(caller)] = 1;
      declaredKind[at(caller)] = names.kinds[at(first)];
    }
    for (std::int32_t p = first + 1; p < routines.decl[at(k + 1)]; ++p) {
      const std::int32_t callee = numberAt[at(p)];
      // Callee 2 with caller 1 gives 0x200000001. A caller declared in several blocks is thus
      // listed once per callee, with the kind of its first reference.
      const std::uint64_t pair =
          static_cast<std::uint64_t>(callee) << 32 | static_cast<std::uint32_t>(caller);
      if (callee == caller || !pairs.insert(pair).second) continue;
      callers[at(callee)].push_back({caller, names.kinds[at(p)]});
    }
  }

  TableWriter w;
  // If MAIN references A and B, and A references B, the blocks become MAIN; A, MAIN; B, MAIN, A,
  // and decl holds 0, 1, 2, 4, 7.
  for (std::size_t n = 0; n < texts.size(); ++n) {
    w.add(texts[n], declaredKind[n]);
    for (const Caller& c : callers[n]) w.add(texts[at(c.name)], c.kind);
  }
  // The views of `texts` point into the old text, which lives until the tables are replaced.
  w.close(names, routines);
}

}  // namespace callmap
