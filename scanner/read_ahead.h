// Reading ahead: while a pass scans a file, another thread reads the files after it, in list
// order, into a bounded set of pieces, and the scanning thread takes each file's pieces in
// order. A piece holds the bytes of one read of kReadBufferSize bytes, as the scanning thread
// would have read them itself, and the end of a file or a failed read is kept in its place after
// the last piece; so what the scan sees, and what it reports, does not change. Only the reading
// moves: everything the scan does stays on its own thread, in its own order.
//
// The scanning thread never waits for a reading thread: when it needs a file that has not been
// opened yet, or the next bytes of a file that holds no piece, it opens the file or reads the
// rest of it itself (from where the pieces taken end, through the file's descriptor or a copy
// of it), and the reading threads go on with the files after it; an open or a read they had
// under way is dropped. So on a loaded machine, where a reading thread may wait long for a core,
// the scan costs what it costs without reading ahead.
//
// A file that a reading thread cannot open is left to the scanning thread, which opens it itself
// when it reaches it (and reports it when that open fails too): a reading thread's open may lack
// a descriptor that the scan has then. A file that the run writes to (the console's or the error
// stream's own file) is left to the scanning thread too, which reads it itself when it reaches
// it, with what has been written by then.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace callmap {

// The pieces one pass may hold, each the size of the line layer's read buffer: 512 KB.
constexpr std::size_t kReadAheadPieces = 8;
constexpr std::size_t kNoPiece = static_cast<std::size_t>(-1);
constexpr std::size_t kMaxReadingThreads = 4;

struct ReadAheadPiece {
  std::vector<char> bytes;      // the read buffer's size, with its slack
  std::size_t size = 0;         // bytes read into it
  std::size_t next = kNoPiece;  // the next piece of the same file
};

enum class AheadState : std::uint8_t {
  kWaiting,     // not opened yet
  kReading,     // open; pieces may follow
  kEnded,       // every piece read; the end of the file follows them
  kReadFailed,  // a read failed after the pieces
  kLeft,        // read by the scanning thread, from its beginning or from where its pieces end
  kAbandoned,   // the scanning thread closed it before its end
};

struct AheadFile {
  AheadState state = AheadState::kWaiting;
  int fd = -1;                   // while open and read by a reading thread
  std::size_t taken = 0;         // the bytes of the pieces the scanning thread has taken
  std::size_t first = kNoPiece;  // the pieces read and not yet taken, in order
  std::size_t last = kNoPiece;
};

struct ReadAhead {
  std::filesystem::path workDir;
  const std::vector<std::string>* fileNames = nullptr;
  std::vector<AheadFile> files;  // one per file name
  std::vector<ReadAheadPiece> pieces;
  std::vector<std::size_t> freePieces;
  std::size_t nextTaken = 0;    // the file the scanning thread opens next
  std::size_t nextClaimed = 0;  // the first file no reading thread has taken up
  // Per reading thread, the file whose open or read is under way, or kNoPiece.
  std::array<std::size_t, kMaxReadingThreads> busyFile{};
  bool stopping = false;
  // The files the run writes while it reads: device and inode.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> writtenFiles;
  std::mutex lock;
  std::condition_variable pieceFree;  // the reading threads wait on it
  std::vector<std::thread> threads;
};

// The reading threads worth starting for a pass over `fileCount` files: none on one core (the
// cores the process may run on) or for one file, else one.
std::size_t readingThreads(std::size_t fileCount);

// Starts `threadCount` threads (at most kMaxReadingThreads) reading the files
// workDir / fileNames[i] in list order from `firstFile` on, the next the scanning thread opens
// (the names must outlive the pass). `writtenDescriptors` are the descriptors of the files the
// run writes meanwhile.
void startReadAhead(ReadAhead& ahead, const std::filesystem::path& workDir,
                    const std::vector<std::string>& fileNames, std::size_t threadCount,
                    const std::vector<int>& writtenDescriptors = {1, 2}, std::size_t firstFile = 0);

// Stops the threads and waits for them; the files left open are closed.
void stopReadAhead(ReadAhead& ahead);

// The scanning thread's side, file by file in list order.
enum class AheadOpen { kOpened, kNotAhead };
// Opens the next file of the list when its path is `path`: kOpened when its pieces follow,
// kNotAhead when it is to be opened and read directly (it is not the next file of the list, or
// is left to the scanning thread).
AheadOpen openAheadFile(ReadAhead& ahead, const std::filesystem::path& path, std::size_t& file);

enum class AheadRead { kPiece, kEndOfFile, kFailure, kReadOn };
// The next piece of `file`: its bytes are swapped into `buffer` (whose old storage goes back
// to the pool) and `size` is their count. kReadOn hands the file over: `fd` is its descriptor,
// to be read from `offset` (where the pieces taken end; the descriptor's own position may be
// past it) and closed by the caller.
AheadRead takeAheadPiece(ReadAhead& ahead, std::size_t file, std::vector<char>& buffer,
                         std::size_t& size, int& fd, std::size_t& offset);

// The scanning thread is done with `file`: its pieces not taken go back to the pool.
void closeAheadFile(ReadAhead& ahead, std::size_t file);

}  // namespace callmap
