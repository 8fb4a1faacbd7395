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
#include "scanner/byte_scan.h"

namespace callmap {
namespace {

bool isEndJunk(char c) {
  return c == '\x1A' || c == '\0';
}

// Fills the buffer with the next bytes of the file. False on a read failure.
bool refill(LineReader& reader) {
  for (;;) {
    const ssize_t n = ::read(reader.handle.fd, reader.buffer.data(), kReadBufferSize);
    if (n >= 0) {
      reader.next = 0;
      reader.end = static_cast<std::size_t>(n);
      if (n == 0) reader.atEndOfFile = true;
      reader.carriageReturns = std::memchr(reader.buffer.data(), '\r', reader.end) != nullptr;
      findBreaksFrom(reader, 0);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool takeBufferedLineSlowly(LineReader& reader, std::string_view& text) {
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
  text =
      std::string_view(reader.buffer.data() + first, std::min(textEnd - first, kSourceLineWidth));
  reader.textLength = text.size();
  reader.next = at + 1;
  return true;
}

std::size_t skipLinesWithoutPair(LineReader& reader, char first, char second) {
  const char* p = reader.buffer.data();
  const auto isPair = [&](std::size_t i) {
    return (p[i] | 0x20) == (first | 0x20) && (p[i + 1] | 0x20) == (second | 0x20);
  };
  // Where the first pair begins, or the end of the bytes read: lines end before it.
  std::size_t stop = reader.next;
  std::size_t lines = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time (and the byte after them, which the buffer's slack holds): the pair's
  // places, and the line feeds counted in byte counters. A letter is the byte with its 0x20 bit
  // set.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i a = _mm_set1_epi8(static_cast<char>(first | 0x20));
  const __m128i b = _mm_set1_epi8(static_cast<char>(second | 0x20));
  __m128i counters = _mm_setzero_si128();
  unsigned counted = 0;  // chunks in the counters, at most 255
  const auto flush = [&] {
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    lines += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    counters = _mm_setzero_si128();
    counted = 0;
  };
  for (; stop + 16 <= reader.end; stop += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stop));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stop + 1));
    const __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v, caseBit), a),
                                        _mm_cmpeq_epi8(_mm_or_si128(w, caseBit), b));
    if (_mm_movemask_epi8(pairs) != 0) break;
    counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, lf));
    if (++counted == 255) flush();
  }
  flush();
#endif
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
  findBreaksFrom(reader, 0);
  return true;
}

namespace {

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

// Any other line: one that goes on past the buffer, or the last one without a line feed.
ReadOutcome readSpanningLine(LineReader& reader, std::string& sourceLine) {
  char* text = sourceLine.data();
  std::size_t textLength = 0;
  bool textEnded = false;  // a carriage return, or 80 characters taken
  std::size_t lineBytes = 0;
  std::size_t dataBytes = 0;  // bytes of this line up to its last one that is not end junk

  for (;;) {
    std::string_view bytes;
    bool lineFeed = false;
    const ReadOutcome outcome = takeLinePiece(reader, bytes, lineFeed);
    if (outcome == ReadOutcome::kFailure) return outcome;
    if (outcome == ReadOutcome::kEndOfFile) break;  // end of file inside the line
    const char* begin = bytes.data();
    const std::size_t piece = bytes.size();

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

    if (lineFeed) {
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
  }

  // The last line, without a line feed. Ctrl-Z and NUL bytes at its end are not data.
  if (dataBytes == 0) return ReadOutcome::kEndOfFile;
  textLength = std::min(textLength, dataBytes);
  std::memset(text + textLength, ' ', kSourceLineWidth - textLength);
  reader.textLength = textLength;
  return ReadOutcome::kLine;
}

}  // namespace

namespace {

// The next line: taken in the buffer where it lies whole in it, else assembled by
// readSpanningLine into sourceLine. A spanning line leaves the breaks to be found anew.
ReadOutcome nextLine(LineReader& reader, std::string& sourceLine, std::string_view& text) {
  if (takeBufferedLine(reader, text)) return ReadOutcome::kLine;
  sourceLine.resize(kSourceLineWidth);
  const ReadOutcome outcome = readSpanningLine(reader, sourceLine);
  findBreaksFrom(reader, reader.next);
  text = std::string_view(sourceLine).substr(0, reader.textLength);
  return outcome;
}

}  // namespace

ReadOutcome readLine(LineReader& reader, std::string& sourceLine) {
  std::string_view text;
  const ReadOutcome outcome = nextLine(reader, sourceLine, text);
  if (outcome != ReadOutcome::kLine || text.data() == sourceLine.data()) return outcome;
  sourceLine.resize(kSourceLineWidth);
  std::memcpy(sourceLine.data(), text.data(), text.size());
  std::memset(sourceLine.data() + text.size(), ' ', kSourceLineWidth - text.size());
  return outcome;
}

ReadOutcome readLineText(LineReader& reader, std::string& sourceLine, std::string_view& text) {
  return nextLine(reader, sourceLine, text);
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
  text = textOfLine(spill.data(), length);
  return ReadOutcome::kLine;
}

void closeLineReader(LineReader& reader) {
  reader.handle.closeFile();
  reader.next = reader.end = 0;
  reader.atEndOfFile = false;
  reader.breakBase = 0;
  reader.breaks = 0;
}

void openSource(RunContext& ctx, const std::string& fileName) {
  if (openLineReader(ctx.reading.file, ctx.workDir / fileName)) return;
  writeFreeKept(ctx.console, {"Error opening file ", ctx.reading.currentFileName});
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
  writeFreeKept(ctx.console, {"Error reading file ", ctx.reading.currentFileName});
  stopPlain(ctx);
}

}  // namespace

bool readSourceLine(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  const bool read = lineRead(ctx, readLine(r.file, r.sourceLine));
  r.lineText = std::string_view(r.sourceLine).substr(0, read ? r.file.textLength : 0);
  return read;
}

bool readSourceLineText(RunContext& ctx, std::string_view& text) {
  ReadingState& r = ctx.reading;
  const bool read = lineRead(ctx, readLineText(r.file, r.sourceLine, text));
  r.lineText = text;
  return read;
}

bool readWholeSourceLine(RunContext& ctx, std::string_view& text) {
  return lineRead(ctx, readWholeLine(ctx.reading.file, text));
}

}  // namespace callmap
