// The line layer shared by the function pre-pass and the statement reader: open a source file,
// read it one line at a time, close it. A line is read where it lies in the read buffer; only a
// line that spans two buffer fills is copied, into the 80-column sourceLine.
//
// A line is the run of bytes up to and including the next line feed. Its text is the bytes
// before the first carriage return or line feed, at most 80 of them; the columns after the text
// count as blanks (readLine fills sourceLine with them). Bytes are taken as they are. A last line
// without a line feed is still a line, but Ctrl-Z and NUL bytes at the very end of the file are not
// data.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_handle.h"
#include "scanner/byte_scan.h"
#include "scanner/source_form.h"

namespace callmap {

struct RunContext;

// Reads of 64 KB: of cached files, reads of 128 KB and more were measured to cost the system
// about three times as much per byte.
constexpr std::size_t kReadBufferSize = 64 * 1024;
// Bytes allocated past the read buffer, so that a 64-byte load at any byte read stays inside it.
constexpr std::size_t kReadBufferSlack = 64;

struct LineReader {
  FileHandle handle;
  std::vector<char> buffer;    // allocated once, reused for every file
  std::size_t next = 0;        // first unread byte in buffer
  std::size_t end = 0;         // one past the last byte read into buffer
  bool atEndOfFile = false;    // the system has reported the end of the file
  std::size_t textLength = 0;  // of the last line read: its text's bytes in sourceLine (<= 80)
  std::string spill;           // a whole line that does not lie in the buffer in one piece
  // The line breaks ahead, found 64 bytes at a time: bit k stands for a CR or LF at byte
  // breakBase + k. Bits of bytes already taken and of bytes past `end` are clear.
  std::size_t breakBase = 0;
  std::uint64_t breaks = 0;
  bool carriageReturns = false;  // the bytes read hold a CR (else only LFs are looked for)
};

enum class ReadOutcome { kLine, kEndOfFile, kFailure };

// Finds the line breaks of the 64 bytes from `base` on, leaving out those past the bytes read.
inline void findBreaksFrom(LineReader& reader, std::size_t base) {
  reader.breakBase = base;
  reader.breaks = 0;
  if (base >= reader.end) return;
  const char* p = reader.buffer.data() + base;
  // Most files hold no CR at all: their line breaks are the LFs alone.
  reader.breaks = reader.carriageReturns ? bitsOf(p, '\n', '\r') : bitsOf(p, '\n');
  const std::size_t valid = reader.end - base;
  if (valid < 64) reader.breaks &= (std::uint64_t{1} << valid) - 1;
}

// takeBufferedLine for a line that ends in a carriage return, or goes on past the breaks found.
bool takeBufferedLineSlowly(LineReader& reader, std::string_view& text);

// Takes the next line when it lies whole in the buffer, line feed included (nearly every line
// does): `text` is then the line's text in the buffer (at most 80 bytes). False, with nothing
// taken, for any other line. As the breaks ahead are known, a line whose line feed is among
// them costs a few instructions.
inline bool takeBufferedLine(LineReader& reader, std::string_view& text) {
  while (reader.breaks == 0) {
    if (reader.breakBase + 64 >= reader.end) return takeBufferedLineSlowly(reader, text);
    findBreaksFrom(reader, reader.breakBase + 64);
  }
  const std::size_t at =
      reader.breakBase + static_cast<std::size_t>(std::countr_zero(reader.breaks));
  const char* line = reader.buffer.data() + reader.next;
  if (reader.buffer[at] != '\n') return takeBufferedLineSlowly(reader, text);
  reader.breaks &= reader.breaks - 1;
  const std::size_t length = at - reader.next;
  text = std::string_view(line, length < kSourceLineWidth ? length : kSourceLineWidth);
  reader.textLength = text.size();
  reader.next = at + 1;
  return true;
}

// Passes over the whole lines ahead in the buffer that hold no byte pair of the letters `first`
// and `second`, in either case, and returns how many: for a reader that looks only at lines that
// hold one. The line holding the first such pair, and a line that goes on past the bytes read,
// are left to be read.
std::size_t skipLinesWithoutPair(LineReader& reader, char first, char second);

// Opens an existing regular file for reading. False when it cannot be opened.
bool openLineReader(LineReader& reader, const std::filesystem::path& path);

// Reads the next line into `sourceLine` (80 characters).
ReadOutcome readLine(LineReader& reader, std::string& sourceLine);

// Reads the next line without filling sourceLine where it can: `text` is the line's text (at
// most 80 bytes), valid until the next read, and sourceLine holds the line only when `text`
// lies in it.
ReadOutcome readLineText(LineReader& reader, std::string& sourceLine, std::string_view& text);

// Reads the next line whole, of any length: `text` is all of the line's text, valid until the
// next read. It lies in the read buffer, or in reader.spill when the line goes on past the
// buffer or is the last one without a line feed; either way at least kReadBufferSlack bytes
// after it may be read. sourceLine is not used.
ReadOutcome readWholeLine(LineReader& reader, std::string_view& text);

void closeLineReader(LineReader& reader);

// The context-level operations with their error exits. openSource sets nothing: the caller
// has set ctx.reading.currentFileName. On failure they write "Error opening file " or
// "Error reading file " with currentFileName and stop.
void openSource(RunContext& ctx, const std::string& fileName);
bool readSourceLine(RunContext& ctx);  // false at the end of the file
// The same by readLineText; ctx.reading.lineText is `text` too.
bool readSourceLineText(RunContext& ctx, std::string_view& text);

// The same, by readWholeLine.
bool readWholeSourceLine(RunContext& ctx, std::string_view& text);

}  // namespace callmap
