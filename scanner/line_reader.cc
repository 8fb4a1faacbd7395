#include "scanner/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "driver/run_context.h"
#include "scanner/byte_blocks.h"

namespace callmap {
namespace {

bool isEndJunk(char c) {
  return c == '\x1A' || c == '\0';
}

// The bytes the first pass over a line looks at: 80 columns of text and a sequence number's
// line end, rounded up to whole 16-byte loads.
constexpr std::size_t kScanWindow = 96;

// The offset of the first line feed or carriage return in p[0, limit), or `limit` when there is
// none. Up to 15 bytes past `limit` may be loaded; the read buffer's slack keeps them inside it.
std::size_t findLineBreak(const char* p, std::size_t limit) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (std::size_t i = 0; i < limit; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    if (mask != 0) return std::min(limit, i + static_cast<std::size_t>(std::countr_zero(mask)));
  }
  return limit;
#else
  std::size_t i = 0;
  while (i < limit && p[i] != '\n' && p[i] != '\r') ++i;
  return i;
#endif
}

// Fills the buffer with the next bytes of the file. False on a read failure.
bool refill(LineReader& reader) {
  for (;;) {
    const ssize_t n = ::read(reader.handle.fd, reader.buffer.data(), kReadBufferSize);
    if (n >= 0) {
      reader.next = 0;
      reader.end = static_cast<std::size_t>(n);
      if (n == 0) reader.atEndOfFile = true;
      return true;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool openLineReader(LineReader& reader, const std::filesystem::path& path) {
  closeLineReader(reader);
  // Without blocking, so that a FIFO put in a source file's place cannot hang the run.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  FileHandle handle(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  reader.handle = std::move(handle);
  if (reader.buffer.empty()) reader.buffer.resize(kReadBufferSize + kReadBufferSlack);
  reader.next = reader.end = 0;
  reader.atEndOfFile = false;
  return true;
}

namespace {

// Takes the next line when it lies whole in the buffer, line feed included (nearly every line
// does): one pass over its first 96 bytes finds where its text ends, and nearly always its line
// feed too. `text` is then the line's text in the buffer (at most 80 bytes).
bool takeBufferedLine(LineReader& reader, std::string_view& text) {
  if (reader.next >= reader.end) return false;
  const char* begin = reader.buffer.data() + reader.next;
  const std::size_t available = reader.end - reader.next;
  const std::size_t window = std::min(available, kScanWindow);
  const std::size_t at = findLineBreak(begin, window);
  const char* lf = begin + at;
  if (at == window || *lf != '\n') {
    lf = static_cast<const char*>(std::memchr(lf, '\n', available - at));
    if (lf == nullptr) return false;
  }
  text = std::string_view(begin, std::min(at, kSourceLineWidth));
  reader.textLength = text.size();
  reader.next += static_cast<std::size_t>(lf - begin) + 1;
  return true;
}

// Any other line: one that goes on past the buffer, or the last one without a line feed.
ReadOutcome readSpanningLine(LineReader& reader, std::string& sourceLine) {
  char* text = sourceLine.data();
  std::size_t textLength = 0;
  bool textEnded = false;  // a carriage return, or 80 characters taken
  std::size_t lineBytes = 0;
  std::size_t dataBytes = 0;  // bytes of this line up to its last one that is not end junk

  for (;;) {
    if (reader.next == reader.end) {
      if (reader.atEndOfFile || !refill(reader)) {
        if (!reader.atEndOfFile) return ReadOutcome::kFailure;
        break;  // end of file inside the line
      }
      continue;
    }
    const char* begin = reader.buffer.data() + reader.next;
    const std::size_t available = reader.end - reader.next;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t piece = lf != nullptr ? static_cast<std::size_t>(lf - begin) : available;

    if (!textEnded) {
      std::size_t take = std::min(piece, kSourceLineWidth - textLength);
      if (const void* cr = std::memchr(begin, '\r', take)) {
        take = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        textEnded = true;
      }
      std::memcpy(text + textLength, begin, take);
      textLength += take;
      if (textLength == kSourceLineWidth) textEnded = true;
    }

    if (lf != nullptr) {
      reader.next += piece + 1;
      std::memset(text + textLength, ' ', kSourceLineWidth - textLength);
      reader.textLength = textLength;
      return ReadOutcome::kLine;
    }
    // The line goes on past the buffer, and may be the last one: note where its data ends.
    for (std::size_t i = piece; i > 0; --i) {
      if (!isEndJunk(begin[i - 1])) {
        dataBytes = lineBytes + i;
        break;
      }
    }
    lineBytes += piece;
    reader.next = reader.end;
  }

  // The last line, without a line feed. Ctrl-Z and NUL bytes at its end are not data.
  if (dataBytes == 0) return ReadOutcome::kEndOfFile;
  textLength = std::min(textLength, dataBytes);
  std::memset(text + textLength, ' ', kSourceLineWidth - textLength);
  reader.textLength = textLength;
  return ReadOutcome::kLine;
}

}  // namespace

ReadOutcome readLine(LineReader& reader, std::string& sourceLine) {
  sourceLine.resize(kSourceLineWidth);
  std::string_view text;
  if (!takeBufferedLine(reader, text)) return readSpanningLine(reader, sourceLine);
  std::memcpy(sourceLine.data(), text.data(), text.size());
  std::memset(sourceLine.data() + text.size(), ' ', kSourceLineWidth - text.size());
  return ReadOutcome::kLine;
}

ReadOutcome readLineText(LineReader& reader, std::string& sourceLine, std::string_view& text) {
  if (takeBufferedLine(reader, text)) return ReadOutcome::kLine;
  sourceLine.resize(kSourceLineWidth);
  const ReadOutcome outcome = readSpanningLine(reader, sourceLine);
  text = std::string_view(sourceLine).substr(0, reader.textLength);
  return outcome;
}

namespace {

// The text of a line: its bytes before the first carriage return.
std::string_view textOfLine(const char* line, std::size_t length) {
  const void* cr = std::memchr(line, '\r', length);
  return std::string_view(
      line, cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - line) : length);
}

}  // namespace

ReadOutcome readWholeLine(LineReader& reader, std::string_view& text) {
  // Nearly every line lies whole in the buffer: one pass finds its first CR or LF, a block
  // of 64 bytes at a time.
  const char* begin = reader.buffer.data() + reader.next;
  const std::size_t available = reader.end - reader.next;
  for (std::size_t i = 0; i < available; i += kBlockSize) {
    const std::uint64_t breaks = lineBreaks(begin + i) & firstBytes(available - i);
    if (breaks == 0) continue;
    const std::size_t at = i + lowestBit(breaks);
    const char* lf = begin + at;
    if (*lf != '\n') lf = static_cast<const char*>(std::memchr(lf, '\n', available - at));
    if (lf == nullptr) break;
    text = std::string_view(begin, at);
    reader.next += static_cast<std::size_t>(lf - begin) + 1;
    return ReadOutcome::kLine;
  }
  // The line goes on past the buffer: its bytes are gathered in the spill.
  std::string& spill = reader.spill;
  spill.clear();
  bool lineFeed = false;
  while (!lineFeed) {
    if (reader.next == reader.end) {
      if (reader.atEndOfFile || !refill(reader)) {
        if (!reader.atEndOfFile) return ReadOutcome::kFailure;
        break;  // end of file inside the line
      }
      continue;
    }
    const char* begin = reader.buffer.data() + reader.next;
    const std::size_t available = reader.end - reader.next;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t piece = lf != nullptr ? static_cast<std::size_t>(lf - begin) : available;
    spill.append(begin, piece);
    lineFeed = lf != nullptr;
    reader.next = lineFeed ? reader.next + piece + 1 : reader.end;
  }
  std::size_t length = spill.size();
  if (!lineFeed) {
    // The last line, without a line feed. Ctrl-Z and NUL bytes at its end are not data.
    while (length > 0 && isEndJunk(spill[length - 1])) --length;
    if (length == 0) return ReadOutcome::kEndOfFile;
  }
  spill.append(kReadBufferSlack, '\0');  // the slack a block loaded past the text may read
  text = textOfLine(spill.data(), length);
  return ReadOutcome::kLine;
}

void closeLineReader(LineReader& reader) {
  reader.handle.closeFile();
  reader.next = reader.end = 0;
  reader.atEndOfFile = false;
}

void openSource(RunContext& ctx, const std::string& fileName) {
  if (openLineReader(ctx.reading.file, ctx.workDir / fileName)) return;
  writeFree(ctx.console, {"Error opening file ", ctx.reading.currentFileName});
  stopAfterReport(ctx);
}

namespace {

bool lineRead(RunContext& ctx, ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::kLine:
      return true;
    case ReadOutcome::kEndOfFile:
      return false;
    case ReadOutcome::kFailure:
      break;
  }
  writeFree(ctx.console, {"Error reading file ", ctx.reading.currentFileName});
  stopPlain(ctx);
}

}  // namespace

bool readSourceLine(RunContext& ctx) {
  return lineRead(ctx, readLine(ctx.reading.file, ctx.reading.sourceLine));
}

bool readSourceLineText(RunContext& ctx, std::string_view& text) {
  return lineRead(ctx, readLineText(ctx.reading.file, ctx.reading.sourceLine, text));
}

bool readWholeSourceLine(RunContext& ctx, std::string_view& text) {
  return lineRead(ctx, readWholeLine(ctx.reading.file, text));
}

}  // namespace callmap
