// An owned file descriptor, closed when it goes out of scope or on request. The tool is for
// POSIX systems; files are reached through their descriptors.
#pragma once

#include <fcntl.h>
#include <unistd.h>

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
