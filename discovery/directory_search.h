// The platform directory search behind ListDirectory: the names of one directory's entries
// that are regular files (a symbolic link counts when it resolves to one) and match a pattern,
// in the order the directory yields them. Directories, FIFOs, sockets, devices and broken
// links are never taken; nothing is opened but the directory itself, so a FIFO cannot make
// the search wait.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

// Each variant appends at most `maxCount` names to `names` and returns their number. A
// directory that cannot be read gives 0; an error part-way ends the search with the names
// found so far. `pattern` is a pattern proper.

// Through opendir/readdir, with fstatat following links for the kind of each entry: the
// search the tool uses.
int searchDirectoryPosix(const std::filesystem::path& directory, std::string_view pattern,
                         int maxCount, std::vector<std::string>& names);

// Through std::filesystem: the same result by other means, which the tests hold the POSIX
// search against.
int searchDirectoryPortable(const std::filesystem::path& directory, std::string_view pattern,
                            int maxCount, std::vector<std::string>& names);

// Whether the directory can be listed: it exists, is a directory, and its entries can be read
// and examined.
bool canListDirectory(const std::filesystem::path& directory);

// Whether two paths name the same directory.
bool sameDirectory(const std::filesystem::path& a, const std::filesystem::path& b);

// The search the tool uses.
int searchDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                    std::vector<std::string>& names);

}  // namespace callmap
