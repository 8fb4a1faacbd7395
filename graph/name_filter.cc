#include "graph/name_filter.h"

#include "base/text_field.h"

namespace callmap {

bool matchesNamePattern(std::string_view pattern, std::string_view name) {
  // Greedy with one point of return: the last "*" takes one more character when the rest
  // fails, which is enough for patterns without character classes.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starName = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || toCapital(pattern[p]) == toCapital(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool isExcludedName(const std::vector<std::string>& patterns, std::string_view name) {
  for (const std::string& pattern : patterns) {
    if (matchesNamePattern(pattern, name)) return true;
  }
  return false;
}

}  // namespace callmap
