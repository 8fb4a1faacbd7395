// The pruned chart over random programs: it shows every caller-callee pair that the stored
// references reach from the main program, each routine's calls once, and every reference
// points to the line that shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chart/tree_walk.h"
#include "tests/chart_tables.h"

namespace callmap {
namespace {

using testing::ChartRun;
using testing::Routine;
using Pair = std::pair<std::string, std::string>;

// A tree line as read back from the chart file.
struct TreeLine {
  int level = -1;  // -1 for a header line
  std::string name;
  std::int64_t see = 0;  // the N of " [see N]", 0 for none
};

// The chart's lines by number from 1 (element 0 unused). The tables are small enough that no
// line wraps, so a line of the file is a tree line.
std::vector<TreeLine> readChart(const std::string& bytes) {
  std::vector<TreeLine> lines(1);
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", from);
    EXPECT_NE(end, std::string::npos);
    const std::string text = bytes.substr(from, end - from);
    from = end + 2;
    TreeLine line;
    if (lines.size() > 4) {
      EXPECT_LT(text.size(), 80u) << text;
      std::size_t at = 1;
      for (line.level = 0; text.compare(at, 2, "| ") == 0 || text.compare(at, 2, "  ") == 0;
           at += 2) {
        ++line.level;
      }
      EXPECT_TRUE(text.compare(at, 2, "|-") == 0 || text.compare(at, 2, "\\-") == 0) << text;
      at += 2;
      const std::size_t blank = text.find(' ', at);
      line.name = text.substr(at, blank - at);
      const std::string marker = text.substr(blank, 4);
      EXPECT_TRUE(marker == "    " || marker == " (F)") << text;
      const std::string rest = text.substr(blank + 4);
      if (!rest.empty()) {
        EXPECT_EQ(rest.substr(0, 6), " [see ") << text;
        EXPECT_EQ(rest.back(), ']') << text;
        line.see = std::stoll(rest.substr(6));
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The caller-callee pairs that the lines show; the caller of a level-0 line is MAIN.
std::set<Pair> chartPairs(const std::vector<TreeLine>& lines) {
  std::set<Pair> pairs;
  std::vector<std::string> callers = {"MAIN"};
  for (const TreeLine& line : lines) {
    if (line.level < 0) continue;
    callers.resize(static_cast<std::size_t>(line.level) + 1);
    pairs.insert({callers.back(), line.name});
    callers.push_back(line.name);
  }
  return pairs;
}

// The names on the lines one level below line n, up to the next line at n's level or above;
// for header line 3, the lines at level 0.
std::vector<std::string> namesBelow(const std::vector<TreeLine>& lines, std::size_t n) {
  const int level = n == 3 ? -1 : lines[n].level;
  std::vector<std::string> names;
  for (std::size_t k = n + 1; k < lines.size(); ++k) {
    if (lines[k].level < 0) continue;
    if (lines[k].level <= level) break;
    if (lines[k].level == level + 1) names.push_back(lines[k].name);
  }
  return names;
}

// What the stored references say: per name, the calls of its first routine with calls.
struct RandomProgram {
  std::vector<Routine> tables;
  std::map<std::string, std::vector<std::string>> calls;
};

RandomProgram randomProgram(std::mt19937& random) {
  RandomProgram p;
  const int declared = 1 + static_cast<int>(random() % 10);
  std::vector<std::string> callees = {"MAIN", "U1", "U2"};  // U1 and U2 are declared nowhere
  for (int k = 1; k <= declared; ++k) callees.push_back("R" + std::to_string(k));

  auto refsOf = [&](const std::string& caller, int most) {
    std::vector<testing::Ref> refs;
    std::set<std::string> taken = {caller};  // a block holds each name once, never its own
    const int count = static_cast<int>(random() % static_cast<unsigned>(most + 1));
    for (int i = 0; i < count; ++i) {
      const std::string& name = callees[random() % callees.size()];
      if (!taken.insert(name).second) continue;
      refs.push_back(random() % 4 == 0 ? testing::fn(name) : testing::Ref(name.c_str()));
    }
    return refs;
  };

  p.tables.push_back({"MAIN", refsOf("MAIN", 4), kProgramEntry});
  std::vector<Routine> routines;
  for (int k = 1; k <= declared; ++k) {
    const std::string name = "R" + std::to_string(k);
    // Now and then a routine of the same name without calls stands in front of it.
    if (random() % 6 == 0) routines.push_back({name, {}});
    routines.push_back(
        {name, refsOf(name, 3), random() % 4 == 0 ? kFunctionEntry : kSubroutineEntry});
  }
  std::shuffle(routines.begin(), routines.end(), random);
  p.tables.insert(p.tables.end(), routines.begin(), routines.end());

  for (const Routine& r : p.tables) {
    if (r.refs.empty() || p.calls.count(r.name) != 0) continue;
    for (const testing::Ref& ref : r.refs) p.calls[r.name].push_back(ref.name);
  }
  return p;
}

// The pairs reachable from the main program over the stored references.
std::set<Pair> reachablePairs(const RandomProgram& p) {
  std::set<Pair> pairs;
  std::set<std::string> reached = {"MAIN"};
  std::vector<std::string> open = {"MAIN"};
  while (!open.empty()) {
    const std::string caller = open.back();
    open.pop_back();
    const auto found = p.calls.find(caller);
    if (found == p.calls.end()) continue;
    for (const std::string& callee : found->second) {
      pairs.insert({caller, callee});
      if (reached.insert(callee).second) open.push_back(callee);
    }
  }
  return pairs;
}

std::vector<TreeLine> chartOf(const RandomProgram& p, const std::vector<std::string>& arguments) {
  ChartRun run(arguments);
  testing::fillTables(run.ctx, p.tables);
  EXPECT_TRUE(run.chartPhases());
  return readChart(run.chart());
}

// Each routine's calls are shown once; every reference points to the line of the same name
// that shows them, or to header line 3 for the main program. Where the depth limit is not
// reached, a line of a routine with calls either shows them or refers to them.
void expectShownOnce(const RandomProgram& p, const std::vector<TreeLine>& lines, bool depthReached,
                     int round) {
  std::set<std::string> expanded = {"MAIN"};  // header line 3 shows the main program's calls
  for (std::size_t n = 5; n < lines.size(); ++n) {
    const TreeLine& line = lines[n];
    const bool showsCalls = n + 1 < lines.size() && lines[n + 1].level == line.level + 1;
    if (showsCalls) {
      EXPECT_TRUE(expanded.insert(line.name).second) << "round " << round << " line " << n;
      EXPECT_EQ(line.see, 0) << "round " << round << " line " << n;
      EXPECT_EQ(namesBelow(lines, n), p.calls.at(line.name)) << "round " << round << " line " << n;
    }
    if (line.see != 0) {
      const std::size_t target = static_cast<std::size_t>(line.see);
      ASSERT_LT(target, n) << "round " << round << " line " << n;
      if (target == 3) {
        EXPECT_EQ(line.name, "MAIN") << "round " << round << " line " << n;
      } else {
        ASSERT_GE(target, 5u) << "round " << round << " line " << n;
        EXPECT_EQ(lines[target].name, line.name) << "round " << round << " line " << n;
      }
      EXPECT_EQ(namesBelow(lines, target), p.calls.at(line.name))
          << "round " << round << " line " << n;
    }
    if (!depthReached && p.calls.count(line.name) != 0) {
      EXPECT_NE(showsCalls, line.see != 0) << "round " << round << " line " << n;
    }
  }
}

TEST(PrunedWalkTest, RandomProgramsShowEveryReachablePairOnce) {
  std::mt19937 random(1515);
  for (int round = 0; round < 400; ++round) {
    const RandomProgram p = randomProgram(random);
    const std::set<Pair> reachable = reachablePairs(p);

    // At most 11 routines are reached, so the default limit of 50 levels is never reached.
    const std::vector<TreeLine> pruned = chartOf(p, {"MAIN", "-F", "--prune"});
    const std::set<Pair> prunedPairs = chartPairs(pruned);
    EXPECT_EQ(prunedPairs, reachable) << "round " << round;
    expectShownOnce(p, pruned, false, round);

    // The unpruned chart, cut at a few levels to stay small, shows no pair the pruned one
    // lacks; its deeper levels would show pairs of the same unfolding.
    const std::string limit = "-N" + std::to_string(random() % 5);
    for (const Pair& pair : chartPairs(chartOf(p, {"MAIN", "-F", limit}))) {
      EXPECT_EQ(prunedPairs.count(pair), 1u)
          << "round " << round << " " << limit << " " << pair.first << " -> " << pair.second;
    }

    // Pruned with the same limit: still each routine once, and only reachable pairs.
    const std::vector<TreeLine> limited = chartOf(p, {"MAIN", "-F", limit, "--prune"});
    expectShownOnce(p, limited, true, round);
    for (const Pair& pair : chartPairs(limited)) EXPECT_EQ(reachable.count(pair), 1u);
  }
}

}  // namespace
}  // namespace callmap
