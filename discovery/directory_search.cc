#include "discovery/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "base/text_field.h"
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

namespace {

// Whether the entry is a regular file: the entry's type where the directory gives it; a link,
// or a type not given, is looked up with links followed, so a link to a regular file counts
// and a broken one fails.
bool isRegularFileEntry(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(dirFd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// Whether the entry is a directory, a link never followed.
bool isFolderEntry(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// The extension of a name, what follows its last ".", compared without regard to ASCII case;
// the index of the one it equals, or extensions.size().
std::size_t extensionIndex(std::string_view name, const std::vector<std::string>& extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return extensions.size();
  const std::string_view extension = name.substr(dot + 1);
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (equalIgnoringCase(extension, extensions[i])) return i;
  }
  return extensions.size();
}

}  // namespace

int searchDirectoryPosix(const std::filesystem::path& directory, std::string_view pattern,
                         int maxCount, std::vector<std::string>& names, bool* more) {
  if (more != nullptr) *more = false;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return 0;
  const int dirFd = ::dirfd(dir);
  int found = 0;
  while (found < maxCount || more != nullptr) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;  // the end, or a failing read: keep what was found
    const std::string_view name(entry->d_name);
    if (!nameMatchesPattern(name, pattern) || !isRegularFileEntry(dirFd, *entry)) continue;
    if (found == maxCount) {
      *more = true;  // only asked for with `more`
      break;
    }
    names.emplace_back(name);
    ++found;
  }
  ::closedir(dir);
  return found;
}

void searchFolders(const std::filesystem::path& directory, std::vector<std::string>& folders) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' || !isFolderEntry(dirFd, *entry)) continue;
    folders.emplace_back(entry->d_name);
  }
  ::closedir(dir);
}

std::vector<std::size_t> countFilesByExtension(const std::filesystem::path& directory,
                                               const std::vector<std::string>& extensions) {
  std::vector<std::size_t> counts(extensions.size(), 0);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return counts;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::size_t index = extensionIndex(entry->d_name, extensions);
    if (index < extensions.size() && isRegularFileEntry(dirFd, *entry)) ++counts[index];
  }
  ::closedir(dir);
  return counts;
}

bool canListDirectory(const std::filesystem::path& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  struct stat info {};
  const bool readable = ::fstat(::dirfd(dir), &info) == 0 && (info.st_mode & 0444) != 0;
  ::closedir(dir);
  // Without search permission no entry could be examined or opened.
  return readable && ::access(directory.c_str(), X_OK) == 0;
}

bool directoryIdentity(const std::filesystem::path& directory, DirectoryIdentity& identity) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return false;
  identity = {static_cast<unsigned long long>(info.st_dev),
              static_cast<unsigned long long>(info.st_ino)};
  return true;
}

int searchDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                    std::vector<std::string>& names, bool* more) {
  return searchDirectoryPosix(directory, pattern, maxCount, names, more);
}

}  // namespace callmap
