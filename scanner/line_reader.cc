#include "scanner/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "scanner/byte_blocks.h"

namespace callmap {
namespace {

using line_reader_detail::findBreaksFrom;

bool isEndJunk(char c) {
  return c == '\x1A' || c == '\0';
}

// The next read of the file: its byte count, 0 at the end of the file, -1 on a failure. From
// the pieces read ahead, else from the file.
ssize_t readNext(LineReader& reader) {
  if (reader.aheadFile != kNoPiece) {
    std::size_t size = 0;
    int fd = -1;
    std::size_t offset = 0;
    switch (takeAheadPiece(*reader.ahead, reader.aheadFile, reader.buffer, size, fd, offset)) {
      case AheadRead::kPiece:
        return static_cast<ssize_t>(size);
      case AheadRead::kEndOfFile:
        return 0;
      case AheadRead::kFailure:
        return -1;
      case AheadRead::kReadOn:  // the rest of the file is read here
        reader.handle = FileHandle(fd);
        reader.aheadFile = kNoPiece;
        reader.readOffset = static_cast<off_t>(offset);
        break;
    }
  }
  for (;;) {
    const ssize_t n =
        reader.readOffset < 0
            ? ::read(reader.handle.fd, reader.buffer.data(), kReadBufferSize)
            : ::pread(reader.handle.fd, reader.buffer.data(), kReadBufferSize, reader.readOffset);
    if (n > 0 && reader.readOffset >= 0) reader.readOffset += n;
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Fills the buffer with the next bytes of the file. False on a read failure.
bool refill(LineReader& reader) {
  const ssize_t n = readNext(reader);
  if (n < 0) return false;
  reader.next = 0;
  reader.end = static_cast<std::size_t>(n);
  ++reader.fills;
  reader.bytesRead += static_cast<std::uint64_t>(n);
  if (n == 0) reader.atEndOfFile = true;
  reader.carriageReturns = std::memchr(reader.buffer.data(), '\r', reader.end) != nullptr;
  findBreaksFrom(reader, 0);
  return true;
}

}  // namespace

std::size_t skipLinesWithoutPair(LineReader& reader, char first, char second) {
  const char* p = reader.buffer.data();
  // Where the first pair begins, or the end of the bytes read: lines end before it.
  std::size_t stop = reader.next;
  std::size_t lines = 0;
  // 64 bytes at a time, then sixteen (and the byte after them, which the buffer's slack holds):
  // the pair's places, and the line feeds counted in byte counters, which hold up to 255 each.
  Bytes16 counters = every16(0);
  unsigned counted = 0;
  const Bytes16 caseBit = every16(0x20);
  const char small = static_cast<char>(first | 0x20);
  const char smallNext = static_cast<char>(second | 0x20);
  for (; stop + 64 <= reader.end; stop += 64) {
    // The first letter alone first: most blocks do not hold it, and those need no second test.
    Bytes16 firsts = every16(0);
    for (std::size_t k = stop; k < stop + 64; k += 16) {
      firsts = or16(firsts, equal16(or16(load16(p + k), caseBit), small));
    }
    if (mask16(firsts) != 0) {
      Bytes16 pairs = every16(0);
      for (std::size_t k = stop; k < stop + 64; k += 16) {
        pairs = or16(pairs, and16(equal16(or16(load16(p + k), caseBit), small),
                                  equal16(or16(load16(p + k + 1), caseBit), smallNext)));
      }
      if (mask16(pairs) != 0) break;
    }
    for (std::size_t k = stop; k < stop + 64; k += 16) {
      counters = count16(counters, equal16(load16(p + k), '\n'));
    }
    if (++counted == 63) {  // up to 4 a byte each time
      lines += sum16(counters);
      counters = every16(0);
      counted = 0;
    }
  }
  lines += sum16(counters);
  counters = every16(0);
  counted = 0;
  for (; stop + 16 <= reader.end; stop += 16) {
    if (foldedPairMask16(p + stop, first, second) != 0) break;
    counters = count16(counters, equal16(load16(p + stop), '\n'));
    if (++counted == 255) {
      lines += sum16(counters);
      counters = every16(0);
      counted = 0;
    }
  }
  lines += sum16(counters);
  const auto isPair = [&](std::size_t i) {
    return (p[i] | 0x20) == (first | 0x20) && (p[i + 1] | 0x20) == (second | 0x20);
  };
  for (; stop < reader.end && !(stop + 1 < reader.end && isPair(stop)); ++stop) {
    if (p[stop] == '\n') ++lines;
  }
  if (lines == 0) return 0;
  // Only whole lines are passed over: up to the last line feed before the stop.
  std::size_t resume = stop;
  while (p[resume - 1] != '\n') --resume;
  reader.next = resume;
  findBreaksFrom(reader, resume);
  return lines;
}

namespace {

// Opens the file itself. Without blocking, so that a FIFO put in a source file's place cannot
// hang the run.
bool openDirectly(LineReader& reader, const std::filesystem::path& path) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE) && reader.ahead != nullptr) {
    // The descriptor that reading one file at a time leaves free may be held by a reading
    // thread: the reading ahead is stopped, which closes its files, and the rest of the pass is
    // read directly.
    stopReadAhead(*reader.ahead);
    reader.ahead = nullptr;
    fd = ::open(path.c_str(), kFlags);
  }
  if (fd < 0) return false;
  FileHandle handle(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  reader.handle = std::move(handle);
  return true;
}

// Starts the pass's reading ahead at this file once the pass has read enough; else counts the
// file among those read directly.
void startReadAheadWhenDue(LineReader& reader) {
  LineReadAhead& a = *reader.waitingAhead;
  if (reader.bytesRead < a.startAt) {
    ++a.filesOpened;
    return;
  }
  reader.waitingAhead = nullptr;
  startReadAhead(a.pool, a.workDir, a.fileNames, a.threads, {1, 2}, a.filesOpened);
  reader.ahead = &a.pool;
}

}  // namespace

bool openLineReader(LineReader& reader, const std::filesystem::path& path) {
  closeLineReader(reader);
  if (reader.waitingAhead != nullptr) startReadAheadWhenDue(reader);
  if (reader.ahead != nullptr) {
    std::size_t file = kNoPiece;
    switch (openAheadFile(*reader.ahead, path, file)) {
      case AheadOpen::kOpened:
        reader.aheadFile = file;
        break;
      case AheadOpen::kNotAhead:
        if (!openDirectly(reader, path)) return false;
        break;
    }
  } else if (!openDirectly(reader, path)) {
    return false;
  }
  if (reader.buffer.empty()) reader.buffer.resize(kReadBufferSize + kReadBufferSlack);
  reader.next = reader.end = 0;
  reader.atEndOfFile = false;
  findBreaksFrom(reader, 0);
  return true;
}

namespace {

// The line ahead when it lies whole in the buffer, and its line feed follows a carriage return
// or lies past the breaks found: the text ends at the first break. False, with nothing taken,
// when the bytes read hold no line feed ahead.
bool takeBufferedLine(LineReader& reader, std::string_view& text) {
  const auto nextBreak = [&reader] {
    while (reader.breaks == 0) {
      if (reader.breakBase + 64 >= reader.end) return reader.end;
      findBreaksFrom(reader, reader.breakBase + 64);
    }
    return reader.breakBase + static_cast<std::size_t>(std::countr_zero(reader.breaks));
  };
  const std::size_t first = reader.next;
  std::size_t at = nextBreak();
  if (at == reader.end) return false;
  const std::size_t textEnd = at;
  while (reader.buffer[at] != '\n') {  // a carriage return ends the text; the line goes on
    reader.breaks &= reader.breaks - 1;
    at = nextBreak();
    if (at == reader.end) return false;
  }
  reader.breaks &= reader.breaks - 1;
  text = std::string_view(reader.buffer.data() + first, textEnd - first);
  reader.next = at + 1;
  return true;
}

// The next piece of the line being read: its bytes up to its line feed (which is taken too) or
// to the end of the bytes read, the buffer filled first when it is used up. kEndOfFile at the
// end of the file, kFailure when a read fails.
ReadOutcome takeLinePiece(LineReader& reader, std::string_view& piece, bool& lineFeed) {
  while (reader.next == reader.end) {
    if (reader.atEndOfFile) return ReadOutcome::kEndOfFile;
    if (!refill(reader)) return ReadOutcome::kFailure;
  }
  const char* begin = reader.buffer.data() + reader.next;
  const std::size_t available = reader.end - reader.next;
  const char* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
  lineFeed = lf != nullptr;
  piece = std::string_view(begin, lineFeed ? static_cast<std::size_t>(lf - begin) : available);
  reader.next = lineFeed ? reader.next + piece.size() + 1 : reader.end;
  return ReadOutcome::kLine;
}

// A line that goes on past the bytes read, or the last one without a line feed: its bytes are
// gathered in the spill.
ReadOutcome readSpanningLine(LineReader& reader, std::string_view& text) {
  std::string& spill = reader.spill;
  spill.clear();
  bool lineFeed = false;
  while (!lineFeed) {
    std::string_view piece;
    const ReadOutcome outcome = takeLinePiece(reader, piece, lineFeed);
    if (outcome == ReadOutcome::kFailure) return outcome;
    if (outcome == ReadOutcome::kEndOfFile) break;  // end of file inside the line
    spill.append(piece);
  }
  std::size_t length = spill.size();
  if (!lineFeed) {
    // The last line, without a line feed. Ctrl-Z and NUL bytes at its end are not data.
    while (length > 0 && isEndJunk(spill[length - 1])) --length;
    if (length == 0) return ReadOutcome::kEndOfFile;
  }
  spill.append(kReadBufferSlack, '\0');  // the slack a block loaded past the text may read
  // The text: the bytes before the first carriage return.
  const void* cr = std::memchr(spill.data(), '\r', length);
  text = std::string_view(
      spill.data(), cr != nullptr
                        ? static_cast<std::size_t>(static_cast<const char*>(cr) - spill.data())
                        : length);
  return ReadOutcome::kLine;
}

}  // namespace

namespace line_reader_detail {

ReadOutcome readLineSlowly(LineReader& reader, std::string_view& text) {
  if (takeBufferedLine(reader, text)) return ReadOutcome::kLine;
  const ReadOutcome outcome = readSpanningLine(reader, text);
  // A spanning line leaves the breaks to be found anew.
  findBreaksFrom(reader, reader.next);
  return outcome;
}

}  // namespace line_reader_detail

void closeLineReader(LineReader& reader) {
  reader.handle.closeFile();
  reader.readOffset = -1;
  if (reader.aheadFile != kNoPiece) closeAheadFile(*reader.ahead, reader.aheadFile);
  reader.aheadFile = kNoPiece;
  reader.next = reader.end = 0;
  reader.atEndOfFile = false;
  reader.breakBase = 0;
  reader.breaks = 0;
}

LineReadAhead::LineReadAhead(LineReader& lineReader, const std::filesystem::path& workDir,
                             const std::vector<std::string>& fileNames)
    : LineReadAhead(lineReader, workDir, fileNames, readingThreads(fileNames.size()),
                    kReadAheadAfterBytes) {}

LineReadAhead::LineReadAhead(LineReader& lineReader, const std::filesystem::path& workDirectory,
                             const std::vector<std::string>& names, std::size_t threadCount,
                             std::uint64_t afterBytes)
    : reader(lineReader),
      workDir(workDirectory),
      fileNames(names),
      threads(threadCount),
      startAt(lineReader.bytesRead + afterBytes) {
  if (threads == 0) return;
  if (afterBytes > 0) {
    reader.waitingAhead = this;
    return;
  }
  startReadAhead(pool, workDir, fileNames, threads);
  reader.ahead = &pool;
}

LineReadAhead::~LineReadAhead() {
  // The file being read keeps its bytes in the buffer; it is only no longer filled from the pool.
  reader.aheadFile = kNoPiece;
  reader.ahead = nullptr;
  reader.waitingAhead = nullptr;
  stopReadAhead(pool);
}

void openSource(LineReader& file, const std::filesystem::path& path, LineOutput& console,
                std::string_view shownName) {
  if (openLineReader(file, path)) return;
  writeFreeKept(console, {"Error opening file ", shownName});
  stopAfterReport();
}

bool stopOnReadFailure(LineOutput& console, std::string_view shownName, ReadOutcome outcome) {
  if (outcome == ReadOutcome::kEndOfFile) return false;
  writeFreeKept(console, {"Error reading file ", shownName});
  stopPlain();
}

}  // namespace callmap
