// The names of --exclude: patterns in which "*" stands for any run of characters and "?" for
// any one, compared without regard to ASCII letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace callmap {

bool matchesNamePattern(std::string_view pattern, std::string_view name);

// Whether any of the patterns matches the name.
bool isExcludedName(const std::vector<std::string>& patterns, std::string_view name);

}  // namespace callmap
