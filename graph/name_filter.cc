#include "graph/name_filter.h"

#include "discovery/name_pattern.h"

namespace callmap {

bool matchesNamePattern(std::string_view pattern, std::string_view name) {
  // The wildcards of the directory listing, letter case ignored alike.
  return nameMatchesPattern(name, pattern);
}

bool isExcludedName(const std::vector<std::string>& patterns, std::string_view name) {
  for (const std::string& pattern : patterns) {
    if (matchesNamePattern(pattern, name)) return true;
  }
  return false;
}

}  // namespace callmap
