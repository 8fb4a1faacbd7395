// An owned file descriptor, closed when it goes out of scope or on request.
#pragma once

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace callmap {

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
