#include "base/line_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>

namespace callmap {
namespace {

// Sends the finished record to its destination.
void endRecord(LineOutput& out) {
  if (out.isConsole) {
    if (out.consoleLineOpen) out.bytes.append(kLineEnd);
    // The first character is the control position; it is never shown.
    if (!out.record.empty()) out.bytes.append(out.record, 1);
    out.consoleLineOpen = true;
  } else {
    out.bytes.append(out.record);
    out.bytes.append(kLineEnd);
  }
  out.record.clear();
  ++out.records;
}

struct FreeRecord {
  int room = kRecordRoom;
  int pendingBlanks = 1;
  bool lastItemNumeric = false;
};

void startRecord(LineOutput& out, FreeRecord& r) {
  out.record.clear();
  r = FreeRecord{};
}

// How the free layout measures text: in bytes (one byte, one column), or in the characters of
// UTF-8 text. Both give the same room, wrapping and records for ASCII text.
struct ByteColumns {
  static std::size_t columns(std::string_view text) { return text.size(); }
  // The bytes of the first `n` columns.
  static std::size_t prefixBytes(std::string_view, std::size_t n) { return n; }
};

struct Utf8Columns {
  static bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
  static std::size_t columns(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
  }
  // The bytes of the first `n` columns, with the continuation bytes of the last of them.
  static std::size_t prefixBytes(std::string_view text, std::size_t n) {
    std::size_t bytes = 0;
    for (std::size_t seen = 0; bytes < text.size(); ++bytes) {
      if (!isContinuation(text[bytes]) && seen++ == n) break;
    }
    return bytes;
  }
};

template <typename Measure>
void appendMeasured(LineOutput& out, FreeRecord& r, std::string_view text) {
  for (;;) {
    if (!out.record.empty()) r.pendingBlanks = 0;
    const std::size_t columns = Measure::columns(text);
    if (columns < static_cast<std::size_t>(r.room)) {
      out.record.append(static_cast<std::size_t>(r.pendingBlanks), ' ');
      out.record.append(text);
      r.room -= static_cast<int>(columns);
      r.pendingBlanks = 0;
      break;
    }
    const std::size_t cut = Measure::prefixBytes(text, static_cast<std::size_t>(r.room));
    out.record.append(static_cast<std::size_t>(r.pendingBlanks), ' ');
    out.record.append(text.substr(0, cut));
    text.remove_prefix(cut);
    endRecord(out);
    startRecord(out, r);
    // A filled record is followed by a new one even when nothing remains for it.
    if (text.empty()) break;
  }
  r.lastItemNumeric = false;
}

void appendText(LineOutput& out, FreeRecord& r, std::string_view text) {
  if (out.countColumns) {
    appendMeasured<Utf8Columns>(out, r, text);
  } else {
    appendMeasured<ByteColumns>(out, r, text);
  }
}

void appendNumber(LineOutput& out, FreeRecord& r, std::int32_t number) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  const std::string_view text(digits, static_cast<std::size_t>(end - digits));
  const int width = r.lastItemNumeric ? 12 : 11;
  const int blanks = width - static_cast<int>(text.size());
  if (width > r.room) {
    // The tool never writes a number where it does not fit; should it ever, the number is
    // laid out as text so that no record grows beyond 80 characters.
    appendText(out, r, std::string(static_cast<std::size_t>(blanks), ' ') + std::string(text));
    r.lastItemNumeric = true;
    return;
  }
  r.pendingBlanks += blanks;
  out.record.append(static_cast<std::size_t>(r.pendingBlanks), ' ');
  out.record.append(text);
  r.pendingBlanks = 0;
  r.room -= width;
  r.lastItemNumeric = true;
}

}  // namespace

namespace {

// The records of a request of text items into a file, by byte columns: a blank and the next 79
// characters while that many remain, then a blank and the rest (nothing, after exactly 79),
// each followed by the line end. The pieces go straight into `bytes`, so a chart line is copied
// once.
void writeFileTexts(LineOutput& out, std::initializer_list<LineItem> items) {
  std::string& bytes = out.bytes;
  bytes.push_back(' ');
  std::size_t column = 0;
  for (const LineItem& item : items) {
    std::string_view piece = item.text;
    while (column + piece.size() >= static_cast<std::size_t>(kRecordRoom)) {
      const std::size_t take = static_cast<std::size_t>(kRecordRoom) - column;
      bytes.append(piece.substr(0, take));
      bytes.append("\r\n ");
      ++out.records;
      piece.remove_prefix(take);
      column = 0;
    }
    bytes.append(piece);
    column += piece.size();
  }
  bytes.append(kLineEnd);
  ++out.records;
}

}  // namespace

void writeFree(LineOutput& out, std::initializer_list<LineItem> items) {
  if (out.quiet) return;
  // Text items into a file join with nothing between them: they take the direct layout. The
  // console's control position, numbers and a count of UTF-8 characters take the general one.
  const bool texts =
      !out.isConsole && !out.countColumns && items.size() != 0 &&
      std::none_of(items.begin(), items.end(), [](const LineItem& item) { return item.isNumber; });
  if (texts) {
    writeFileTexts(out, items);
    deliverWhenFull(out);
    return;
  }
  FreeRecord r;
  startRecord(out, r);
  for (const LineItem& item : items) {
    if (item.isNumber) {
      appendNumber(out, r, item.number);
    } else if (!item.text.empty()) {
      appendText(out, r, item.text);
    }
  }
  out.record.append(static_cast<std::size_t>(r.pendingBlanks), ' ');
  endRecord(out);
  deliverWhenFull(out);
}

void writeFreeKept(LineOutput& out, std::initializer_list<LineItem> items) {
  const bool quiet = out.quiet;
  out.quiet = false;
  writeFree(out, items);
  out.quiet = quiet;
}

void writeFixed(LineOutput& out, std::string_view text, std::int32_t number) {
  if (out.quiet) return;
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  const std::size_t length = static_cast<std::size_t>(end - digits);
  out.record.assign(text);
  if (length < 3) out.record.append(3 - length, ' ');
  out.record.append(digits, length);
  endRecord(out);
  deliverWhenFull(out);
}

void stopMessage(LineOutput& console, std::string_view text) {
  if (console.consoleLineOpen) console.bytes.append(kLineEnd);
  console.bytes.append(text);
  console.bytes.append(kLineEnd);
}

bool deliverOutput(LineOutput& out) {
  if (out.bytes.empty()) return !out.failed;
  if (out.stream != nullptr) {
    out.stream->write(out.bytes.data(), static_cast<std::streamsize>(out.bytes.size()));
    out.bytes.clear();
    return true;
  }
  std::size_t done = 0;
  while (!out.failed && done < out.bytes.size()) {
    const ssize_t n = ::write(out.fd, out.bytes.data() + done, out.bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      out.failed = true;
    }
  }
  out.bytes.clear();
  return !out.failed;
}

void appendDecimal(std::string& text, std::int64_t value) {
  // Two digits at a time: the views write a few hundred thousand line numbers.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[24];
  char* const end = digits + sizeof digits;
  char* first = end;
  std::uint64_t rest =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  while (rest >= 100) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (rest >= 10) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * rest, 2);
  } else {
    *--first = static_cast<char>('0' + rest);
  }
  if (value < 0) *--first = '-';
  text.append(first, static_cast<std::size_t>(end - first));
}

}  // namespace callmap
