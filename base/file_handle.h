// An owned file descriptor, closed when it goes out of scope or on request. The tool is for
// POSIX systems; files are reached through their descriptors.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace callmap {

// Files are opened without blocking, so that a FIFO put where a file is expected fails or
// returns at once instead of hanging the run; once open, a descriptor blocks again. Returns fd,
// or -1 (having closed fd) when the flag cannot be cleared.
inline int blockingAgain(int fd) {
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens an existing output file for writing without changing it, or creates it empty; sets
// `regularFile` to whether it is a regular file (only such a file may be cut to length 0). An
// existing regular file without any write permission bit counts as read-only for every user,
// the superuser included. Returns the descriptor, or -1 on failure.
inline int openForWriting(const std::filesystem::path& path, bool& regularFile) {
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags);
  if (fd >= 0) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)) {
      ::close(fd);
      return -1;
    }
    regularFile = S_ISREG(st.st_mode);
  } else if (errno == ENOENT) {
    fd = ::open(path.c_str(), kFlags | O_CREAT, 0666);
    if (fd < 0) return -1;
    regularFile = true;
  } else {
    return -1;
  }
  return blockingAgain(fd);
}

struct FileHandle {
  FileHandle() = default;
  explicit FileHandle(int descriptor) : fd(descriptor) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : fd(other.fd) { other.fd = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      closeFile();
      fd = other.fd;
      other.fd = -1;
    }
    return *this;
  }
  ~FileHandle() { closeFile(); }

  bool isOpen() const { return fd >= 0; }

  // Closes the descriptor; returns false when the system reports a failure.
  bool closeFile() {
    if (fd < 0) return true;
    const int result = ::close(fd);
    fd = -1;
    return result == 0;
  }

  int fd = -1;
};

}  // namespace callmap
