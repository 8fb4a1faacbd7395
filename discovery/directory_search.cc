#include "discovery/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "discovery/name_pattern.h"

namespace callmap {

int searchDirectoryPortable(const std::filesystem::path& directory, std::string_view pattern,
                            int maxCount, std::vector<std::string>& names) {
  int found = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  for (; !ec && found < maxCount && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!nameMatchesPattern(name, pattern)) continue;
    std::error_code statusError;
    // status() follows links; a broken link reports an error and is left out.
    if (!std::filesystem::is_regular_file(it->status(statusError)) || statusError) continue;
    names.push_back(name);
    ++found;
  }
  return found;
}

int searchDirectoryPosix(const std::filesystem::path& directory, std::string_view pattern,
                         int maxCount, std::vector<std::string>& names) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return 0;
  const int dirFd = ::dirfd(dir);
  int found = 0;
  while (found < maxCount) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;  // the end, or a failing read: keep what was found
    const std::string_view name(entry->d_name);
    if (!nameMatchesPattern(name, pattern)) continue;
    // The entry's type where the directory gives it; a link, or a type not given, is looked up
    // with links followed, so a link to a regular file counts and a broken one fails.
    if (entry->d_type != DT_REG) {
      if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
      struct stat info {};
      if (::fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    }
    names.emplace_back(name);
    ++found;
  }
  ::closedir(dir);
  return found;
}

bool canListDirectory(const std::filesystem::path& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  ::closedir(dir);
  // Without search permission no entry could be examined or opened.
  return ::access(directory.c_str(), X_OK) == 0;
}

bool sameDirectory(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int searchDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                    std::vector<std::string>& names) {
  return searchDirectoryPosix(directory, pattern, maxCount, names);
}

}  // namespace callmap
