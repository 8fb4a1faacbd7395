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
// search the tool uses. With `more`, it is set to whether a match beyond `maxCount` exists.
int searchDirectoryPosix(const std::filesystem::path& directory, std::string_view pattern,
                         int maxCount, std::vector<std::string>& names, bool* more = nullptr);

// Through std::filesystem: the same result by other means, which the tests hold the POSIX
// search against.
int searchDirectoryPortable(const std::filesystem::path& directory, std::string_view pattern,
                            int maxCount, std::vector<std::string>& names);

// Whether the directory can be listed: it exists, is a directory, and its entries can be read
// and examined. A directory without any read permission bit counts as one that cannot, for
// every user, the superuser included.
bool canListDirectory(const std::filesystem::path& directory);

// What tells two paths of one directory apart from those of another.
struct DirectoryIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  auto operator<=>(const DirectoryIdentity&) const = default;
};

// The identity of the directory a path names; false when it cannot be found out.
bool directoryIdentity(const std::filesystem::path& directory, DirectoryIdentity& identity);

// The search the tool uses.
int searchDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                    std::vector<std::string>& names, bool* more = nullptr);

// Appends the names of the directory's folders, in the order the directory yields them: the
// entries that are directories themselves, symbolic links never followed, names beginning
// with "." passed over. Nothing is appended when the directory cannot be read.
void searchFolders(const std::filesystem::path& directory, std::vector<std::string>& folders);

// The number of the directory's regular files (links to them included) of each extension, the
// extensions given without the dot and compared without regard to ASCII case: counts[i] for
// extensions[i]. One pass over the directory.
std::vector<std::size_t> countFilesByExtension(const std::filesystem::path& directory,
                                               const std::vector<std::string>& extensions);

}  // namespace callmap
