// The line layer shared by the function pre-pass and both statement readers: open a source
// file, read it one line at a time, close it. A line is read where it lies in the read buffer;
// only a line that spans two buffer fills is copied, into the reader's spill.
//
// A line is the run of bytes up to and including the next line feed. Its text is the bytes
// before the first carriage return or line feed, whole: a reader that keeps fewer columns (the
// fixed forms keep 80) cuts it itself. Bytes are taken as they are. A last line without a line
// feed is still a line, but Ctrl-Z and NUL bytes at the very end of the file are not data.
#pragma once

#include <sys/types.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_handle.h"
#include "scanner/byte_blocks.h"
#include "scanner/read_ahead.h"
#include "scanner/source_form.h"

namespace callmap {

struct LineOutput;
struct LineReadAhead;

// Reads of 64 KB: of cached files, reads of 128 KB and more were measured to cost the system
// about three times as much per byte.
constexpr std::size_t kReadBufferSize = 64 * 1024;
// Bytes allocated past the read buffer, so that a 64-byte load at any byte read stays inside it.
constexpr std::size_t kReadBufferSlack = 64;

struct LineReader {
  FileHandle handle;
  std::vector<char> buffer;  // allocated once, reused for every file
  std::size_t next = 0;      // first unread byte in buffer
  std::size_t end = 0;       // one past the last byte read into buffer
  bool atEndOfFile = false;  // the system has reported the end of the file
  std::string spill;         // a line that does not lie in the buffer in one piece
  // The line breaks ahead, found 64 bytes at a time: bit k stands for a CR or LF at byte
  // breakBase + k. Bits of bytes already taken and of bytes past `end` are clear.
  std::size_t breakBase = 0;
  std::uint64_t breaks = 0;
  bool carriageReturns = false;  // the bytes read hold a CR (else only LFs are looked for)
  std::uint64_t fills = 0;       // how many times the buffer was filled: the fill's number
  // While a pass reads its files ahead (LineReadAhead; until an open lacks a descriptor): the
  // pool, and the file whose pieces fill the buffer in place of reads, or kNoPiece when the file
  // is read directly.
  ReadAhead* ahead = nullptr;
  std::size_t aheadFile = kNoPiece;
  // A pass whose reading ahead is to start once it has read enough (LineReadAhead).
  LineReadAhead* waitingAhead = nullptr;
  std::uint64_t bytesRead = 0;  // by every fill
  // A file handed over by the pool: where its next read begins (it is read with pread, as the
  // descriptor's position may be past it); -1 for a file read from its beginning.
  off_t readOffset = -1;
};

enum class ReadOutcome { kLine, kEndOfFile, kFailure };

namespace line_reader_detail {

// Finds the line breaks of the 64 bytes from `base` on, leaving out those past the bytes read.
inline void findBreaksFrom(LineReader& reader, std::size_t base) {
  reader.breakBase = base;
  reader.breaks = 0;
  if (base >= reader.end) return;
  const char* p = reader.buffer.data() + base;
  // Most files hold no CR at all: their line breaks are the LFs alone.
  reader.breaks = reader.carriageReturns ? lineBreaks(p) : lineFeeds(p);
  const std::size_t valid = reader.end - base;
  if (valid < 64) reader.breaks &= (std::uint64_t{1} << valid) - 1;
}

// readLine for a line that ends in a carriage return, goes on past the breaks found or past
// the bytes read, or is the last one.
ReadOutcome readLineSlowly(LineReader& reader, std::string_view& text);

}  // namespace line_reader_detail

// Reads the next line: `text` is its text, valid until the next read. It lies in the read
// buffer, or in reader.spill when the line goes on past the buffer or is the last one without
// a line feed; either way at least kReadBufferSlack bytes after it may be read. As the breaks
// ahead are known, a line that lies in the buffer and ends in a line feed among them (nearly
// every line) costs a few instructions.
inline ReadOutcome readLine(LineReader& reader, std::string_view& text) {
  using line_reader_detail::findBreaksFrom;
  while (reader.breaks == 0) {
    if (reader.breakBase + 64 >= reader.end)
      return line_reader_detail::readLineSlowly(reader, text);
    findBreaksFrom(reader, reader.breakBase + 64);
  }
  const std::size_t at =
      reader.breakBase + static_cast<std::size_t>(std::countr_zero(reader.breaks));
  if (reader.buffer[at] != '\n') return line_reader_detail::readLineSlowly(reader, text);
  reader.breaks &= reader.breaks - 1;
  text = std::string_view(reader.buffer.data() + reader.next, at - reader.next);
  reader.next = at + 1;
  return ReadOutcome::kLine;
}

// The next line without taking it, when readLine would take it without reading or copying (it
// lies in the buffer and ends in a line feed): its text, valid until the next read. False when it
// does not. The breaks ahead are found as readLine would find them.
inline bool peekLine(LineReader& reader, std::string_view& text) {
  while (reader.breaks == 0) {
    if (reader.breakBase + 64 >= reader.end) return false;
    line_reader_detail::findBreaksFrom(reader, reader.breakBase + 64);
  }
  const std::size_t at =
      reader.breakBase + static_cast<std::size_t>(std::countr_zero(reader.breaks));
  if (reader.buffer[at] != '\n') return false;
  text = std::string_view(reader.buffer.data() + reader.next, at - reader.next);
  return true;
}

// Passes over the whole lines ahead in the buffer that hold no byte pair of the letters `first`
// and `second`, in either case, and returns how many: for a reader that looks only at lines that
// hold one. The line holding the first such pair, and a line that goes on past the bytes read,
// are left to be read.
std::size_t skipLinesWithoutPair(LineReader& reader, char first, char second);

// Opens an existing regular file for reading. False when it cannot be opened.
bool openLineReader(LineReader& reader, const std::filesystem::path& path);

void closeLineReader(LineReader& reader);

// The bytes a pass reads itself before its files are read ahead: a thread costs more than it
// gains on a small code base (about a millisecond of the system's time, measured on 41 files
// of 7 KB, where the whole run takes three).
constexpr std::uint64_t kReadAheadAfterBytes = 1024 * 1024;

// While it lives, the files of one pass, `workDir / fileNames[i]` opened in list order by
// `reader`, are read ahead by another thread (read_ahead.h), when the cores and the files make it
// worth it, from the first file opened after the pass has read kReadAheadAfterBytes; at its end,
// on a stop too, that thread is stopped and joined.
struct LineReadAhead {
  LineReadAhead(LineReader& reader, const std::filesystem::path& workDir,
                const std::vector<std::string>& fileNames);
  // With `threads` reading threads, started once the pass has read `afterBytes` (at once for
  // 0); with none the files are read directly, as on one core.
  LineReadAhead(LineReader& reader, const std::filesystem::path& workDir,
                const std::vector<std::string>& fileNames, std::size_t threads,
                std::uint64_t afterBytes = 0);
  LineReadAhead(const LineReadAhead&) = delete;
  LineReadAhead& operator=(const LineReadAhead&) = delete;
  ~LineReadAhead();

  LineReader& reader;
  ReadAhead pool;
  const std::filesystem::path& workDir;
  const std::vector<std::string>& fileNames;
  std::size_t threads;
  std::uint64_t startAt;        // the reader's bytesRead at which the threads start
  std::size_t filesOpened = 0;  // by the pass before they start: the first file they read
};

// The reads of a source file with their error exits: on failure they write "Error opening
// file " or "Error reading file " with `shownName` (the name as the console shows it) on the
// console and stop.
void openSource(LineReader& file, const std::filesystem::path& path, LineOutput& console,
                std::string_view shownName);

// After a read that took no line: false at the end of the file; a failure stops.
bool stopOnReadFailure(LineOutput& console, std::string_view shownName, ReadOutcome outcome);

}  // namespace callmap
