// The line layer shared by the function pre-pass and the statement reader: open a source file,
// read it one line at a time into the 80-column sourceLine, close it.
//
// A line is the run of bytes up to and including the next line feed. Its text is the bytes
// before the first carriage return or line feed; the first 80 of them fill sourceLine, blanks
// the rest. Bytes are taken as they are. A last line without a line feed is still a line, but
// Ctrl-Z and NUL bytes at the very end of the file are not data.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_handle.h"
#include "scanner/source_form.h"

namespace callmap {

struct RunContext;

constexpr std::size_t kReadBufferSize = 256 * 1024;
// Bytes allocated past the read buffer, so that a 64-byte block loaded at any byte read stays
// inside it.
constexpr std::size_t kReadBufferSlack = 64;

struct LineReader {
  FileHandle handle;
  std::vector<char> buffer;    // allocated once, reused for every file
  std::size_t next = 0;        // first unread byte in buffer
  std::size_t end = 0;         // one past the last byte read into buffer
  bool atEndOfFile = false;    // the system has reported the end of the file
  std::size_t textLength = 0;  // of the last line read: its text's bytes in sourceLine (<= 80)
  std::string spill;           // a whole line that does not lie in the buffer in one piece
};

enum class ReadOutcome { kLine, kEndOfFile, kFailure };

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
bool readSourceLine(RunContext& ctx);                              // false at the end of the file
bool readSourceLineText(RunContext& ctx, std::string_view& text);  // the same, by readLineText

// The same, by readWholeLine.
bool readWholeSourceLine(RunContext& ctx, std::string_view& text);

}  // namespace callmap
