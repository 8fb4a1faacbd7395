#include "scanner/read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "scanner/line_reader.h"

namespace callmap {
namespace {

std::size_t usableCores() {
#ifdef __linux__
  // The cores this process may run on (taskset), not all the machine's.
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
#endif
  return std::thread::hardware_concurrency();
}

// Every wake-up costs the system, so the reading threads, once the pieces are all full, are woken
// when three quarters of them are free again.
constexpr std::size_t kWakeFree = kReadAheadPieces * 3 / 4;

bool isBusy(const ReadAhead& ahead, std::size_t file) {
  return std::find(ahead.busyFile.begin(), ahead.busyFile.end(), file) != ahead.busyFile.end();
}

void closeDescriptor(AheadFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
}

// Opens a file as the line layer does; -1 when it cannot be opened as a regular file. Sets
// `written` when it is one of the files the run writes.
int openRegular(const ReadAhead& ahead, const std::filesystem::path& path, bool& written) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const std::pair<std::uint64_t, std::uint64_t> id{st.st_dev, st.st_ino};
  written = std::find(ahead.writtenFiles.begin(), ahead.writtenFiles.end(), id) !=
            ahead.writtenFiles.end();
  return fd;
}

// Reads the pieces of an open file until its end, a failed read, the scanning thread taking it
// over or closing it, or the stop.
void readPieces(ReadAhead& ahead, std::size_t self, std::size_t file,
                std::unique_lock<std::mutex>& guard) {
  AheadFile& f = ahead.files[file];
  for (;;) {
    ahead.pieceFree.wait(guard, [&] {
      return ahead.stopping || f.state != AheadState::kReading || !ahead.freePieces.empty();
    });
    if (ahead.stopping || f.state != AheadState::kReading) return;
    const std::size_t p = ahead.freePieces.back();
    ahead.freePieces.pop_back();
    ReadAheadPiece& piece = ahead.pieces[p];
    ahead.busyFile[self] = file;
    const int fd = f.fd;
    guard.unlock();
    ssize_t n;
    do {
      n = ::read(fd, piece.bytes.data(), kReadBufferSize);
    } while (n < 0 && errno == EINTR);
    guard.lock();
    ahead.busyFile[self] = kNoPiece;
    if (f.state != AheadState::kReading) {
      // Closed meanwhile by the scanning thread, or handed over to it (it reads these bytes
      // again itself, through a copy of the descriptor): the descriptor is closed here.
      ahead.freePieces.push_back(p);
      closeDescriptor(f);
      return;
    }
    if (n > 0) {
      piece.size = static_cast<std::size_t>(n);
      piece.next = kNoPiece;
      if (f.last == kNoPiece) {
        f.first = p;
      } else {
        ahead.pieces[f.last].next = p;
      }
      f.last = p;
    } else {
      ahead.freePieces.push_back(p);
      f.state = n == 0 ? AheadState::kEnded : AheadState::kReadFailed;
      closeDescriptor(f);
    }
    if (n <= 0) return;
  }
}

// A reading thread: takes up the next file of the list, opens it and reads it, unless the
// scanning thread has reached it first; then the next.
void readFiles(ReadAhead& ahead, std::size_t self) {
  std::unique_lock guard(ahead.lock);
  while (!ahead.stopping && ahead.nextClaimed < ahead.files.size()) {
    const std::size_t file = ahead.nextClaimed++;
    AheadFile& f = ahead.files[file];
    if (f.state != AheadState::kWaiting) continue;
    ahead.busyFile[self] = file;
    guard.unlock();
    int fd = -1;
    bool written = false;
    try {
      fd = openRegular(ahead, ahead.workDir / (*ahead.fileNames)[file], written);
    } catch (...) {
      // No memory for the path: the file is left to the scanning thread, which meets the
      // shortage itself, as it would have without reading ahead.
    }
    guard.lock();
    ahead.busyFile[self] = kNoPiece;
    if (f.state != AheadState::kWaiting || written || fd < 0) {
      // Reached meanwhile by the scanning thread, which opened it itself; or left to it. A file
      // this thread cannot open is left too: this thread's open may lack a descriptor that the
      // scan, holding one file at a time, has when it reaches the file, so only the scan's own
      // open says whether the file can be opened.
      if (fd >= 0) ::close(fd);
      if (f.state == AheadState::kWaiting) f.state = AheadState::kLeft;
    } else {
      f.fd = fd;
      f.state = AheadState::kReading;
      readPieces(ahead, self, file, guard);
    }
  }
}

}  // namespace

std::size_t readingThreads(std::size_t fileCount) {
  // One: more were measured to gain nothing (a scan costs more than its reading) and to cost the
  // system more in wake-ups.
  return fileCount >= 2 && usableCores() >= 2 ? 1 : 0;
}

void startReadAhead(ReadAhead& ahead, const std::filesystem::path& workDir,
                    const std::vector<std::string>& fileNames, std::size_t threadCount,
                    const std::vector<int>& writtenDescriptors, std::size_t firstFile) {
  ahead.workDir = workDir;
  ahead.fileNames = &fileNames;
  ahead.files.assign(fileNames.size(), AheadFile{});
  // Allocated here, on the scanning thread, so that a shortage of memory is met where it is met
  // without reading ahead.
  ahead.pieces.resize(kReadAheadPieces);
  ahead.freePieces.clear();
  for (std::size_t p = 0; p < kReadAheadPieces; ++p) {
    ahead.pieces[p].bytes.resize(kReadBufferSize + kReadBufferSlack);
    ahead.freePieces.push_back(p);
  }
  ahead.nextTaken = std::min(firstFile, fileNames.size());
  ahead.nextClaimed = ahead.nextTaken;
  ahead.busyFile.fill(kNoPiece);
  ahead.stopping = false;
  ahead.writtenFiles.clear();
  for (const int fd : writtenDescriptors) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      ahead.writtenFiles.emplace_back(st.st_dev, st.st_ino);
    }
  }
  // Room for every thread before the first starts: a failed growth would leave one unjoined.
  ahead.threads.reserve(std::min(threadCount, kMaxReadingThreads));
  std::lock_guard guard(ahead.lock);
  for (std::size_t t = 0; t < std::min(threadCount, kMaxReadingThreads); ++t) {
    try {
      ahead.threads.emplace_back(readFiles, std::ref(ahead), t);
    } catch (const std::system_error&) {
      break;  // fewer threads, or none: the scanning thread reads what they do not
    }
  }
}

void stopReadAhead(ReadAhead& ahead) {
  {
    std::lock_guard guard(ahead.lock);
    ahead.stopping = true;
  }
  ahead.pieceFree.notify_all();
  for (std::thread& thread : ahead.threads) thread.join();
  ahead.threads.clear();
  for (AheadFile& f : ahead.files) closeDescriptor(f);
}

AheadOpen openAheadFile(ReadAhead& ahead, const std::filesystem::path& path, std::size_t& file) {
  // Only this thread moves nextTaken.
  if (ahead.nextTaken >= ahead.files.size() ||
      path.native() != (ahead.workDir / (*ahead.fileNames)[ahead.nextTaken]).native()) {
    return AheadOpen::kNotAhead;
  }
  std::lock_guard guard(ahead.lock);
  file = ahead.nextTaken++;
  AheadFile& f = ahead.files[file];
  switch (f.state) {
    case AheadState::kWaiting:  // not opened yet (or being opened): opened here
      f.state = AheadState::kLeft;
      return AheadOpen::kNotAhead;
    case AheadState::kLeft:
    case AheadState::kAbandoned:
      return AheadOpen::kNotAhead;
    case AheadState::kReading:
    case AheadState::kEnded:
    case AheadState::kReadFailed:
      break;
  }
  return AheadOpen::kOpened;
}

AheadRead takeAheadPiece(ReadAhead& ahead, std::size_t file, std::vector<char>& buffer,
                         std::size_t& size, int& fd, std::size_t& offset) {
  std::unique_lock guard(ahead.lock);
  AheadFile& f = ahead.files[file];
  while (f.first == kNoPiece) {
    switch (f.state) {
      case AheadState::kEnded:
        return AheadRead::kEndOfFile;
      case AheadState::kReadFailed:
        return AheadRead::kFailure;
      default:
        break;
    }
    // No piece read yet: the rest is read here, from where the pieces end.
    offset = f.taken;
    if (!isBusy(ahead, file)) {
      fd = f.fd;
      f.fd = -1;
    } else {
      // Its reading thread has a read under way and closes its descriptor after it: this
      // thread reads through a copy of it, which that read cannot disturb (pread).
      fd = ::fcntl(f.fd, F_DUPFD_CLOEXEC, 0);
      if (fd < 0) {  // no descriptor to be had: the read under way is awaited
        guard.unlock();
        std::this_thread::yield();
        guard.lock();
        continue;
      }
    }
    f.state = AheadState::kLeft;
    return AheadRead::kReadOn;
  }
  const std::size_t p = f.first;
  ReadAheadPiece& piece = ahead.pieces[p];
  f.first = piece.next;
  if (f.first == kNoPiece) f.last = kNoPiece;
  buffer.swap(piece.bytes);
  size = piece.size;
  f.taken += size;
  ahead.freePieces.push_back(p);
  if (ahead.freePieces.size() == kWakeFree) ahead.pieceFree.notify_all();
  return AheadRead::kPiece;
}

void closeAheadFile(ReadAhead& ahead, std::size_t file) {
  std::lock_guard guard(ahead.lock);
  AheadFile& f = ahead.files[file];
  if (f.first == kNoPiece && f.state != AheadState::kReading) return;  // read to its end
  for (std::size_t p = f.first; p != kNoPiece; p = ahead.pieces[p].next) {
    ahead.freePieces.push_back(p);
  }
  f.first = f.last = kNoPiece;
  if (f.state == AheadState::kReading) {
    f.state = AheadState::kAbandoned;
    // Else its reading thread closes it after its read.
    if (!isBusy(ahead, file)) closeDescriptor(f);
  }
  ahead.pieceFree.notify_all();
}

}  // namespace callmap
