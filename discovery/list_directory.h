// ListDirectory: the names of the regular files of one directory that match one pattern, in
// ascending order. The only place where the tool reads a directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

constexpr int kListingCapacity = 500;

// Lists the files of `directory` matching `pattern` (the pattern proper ends at the first NUL
// or "|", or after 78 characters). Keeps the first `maxCount` matches in the order the
// directory yields them, then sorts them. Appends them to `names` and returns their number;
// a failing search lists nothing.
int listDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                  std::vector<std::string>& names);

}  // namespace callmap
