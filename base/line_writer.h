// The one line writer through which every console line and chart line is laid out.
//
// A write request is a list of items (texts and integers). The free layout turns it into
// records of at most 80 characters: a leading blank, then up to 79 item characters, wrapping
// onto further records. A file receives each record followed by CR LF. On the console the
// first character of a record is a control position that is never shown: the line end is
// written in front of the next console line instead, or at the end of the run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace callmap {

// One item of a write request.
struct LineItem {
  LineItem(std::string_view t) : text(t) {}
  LineItem(const char* t) : text(t) {}
  LineItem(const std::string& t) : text(t) {}
  LineItem(std::int32_t n) : number(n), isNumber(true) {}

  std::string_view text;
  std::int32_t number = 0;
  bool isNumber = false;
};

// Output is delivered in pieces of about this size (LineOutput::deliverySize).
constexpr std::size_t kDeliverySize = 64 * 1024;
// The chart's pieces: writes of a chart of 550 MB were measured to cost the system a third less
// in pieces of 512 KB than in pieces of 64 KB.
constexpr std::size_t kChartDeliverySize = 512 * 1024;

// A destination of the line writer: the console or one output file. Laid-out bytes collect
// in `bytes` and are handed on by deliverOutput().
struct LineOutput {
  bool isConsole = false;
  bool consoleLineOpen = false;    // console only: a shown line still awaits its line end
  std::string bytes;               // laid out, not yet delivered
  std::string record;              // the record being built (reused storage)
  std::ostream* stream = nullptr;  // the console's stream
  int fd = -1;                     // a file's descriptor
  bool failed = false;             // a delivery to the file failed
  bool countColumns = false;       // UTF-8 text: the free layout counts characters, not bytes
  bool quiet = false;              // console only (--quiet): only writeFreeKept lines are shown
  std::int64_t records = 0;        // records ended so far: a file's lines, the console's lines
  std::size_t deliverySize = kDeliverySize;  // bytes collected before they are delivered
};

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kRecordRoom = 79;  // item characters that fit behind a record's leading blank

// Free layout: one request of any number of items; no item yields one record of one blank.
// Text items follow each other with nothing between them, so a line given in pieces has the
// bytes of its joined text. With `countColumns` the room of a record is counted in characters
// of UTF-8 text (a continuation byte 10xxxxxx takes no column), and a record never ends inside
// a sequence.
void writeFree(LineOutput& out, std::initializer_list<LineItem> items);

// The same, for a line that a quiet console still shows: a warning and its lines, the report
// lines of a stop, a hint, the completion lines.
void writeFreeKept(LineOutput& out, std::initializer_list<LineItem> items);

// The bytes of the free-layout records of one text item of `length` characters in a file.
constexpr std::size_t freeRecordsSize(std::size_t length) {
  return length + (length / static_cast<std::size_t>(kRecordRoom) + 1) * (1 + kLineEnd.size());
}

// Fixed layout: `text` unchanged, then `number` right-aligned in 3 columns, no leading blank.
void writeFixed(LineOutput& out, std::string_view text, std::int32_t number);

// The final message of a stop: ends an open console line, then the text and its line end.
void stopMessage(LineOutput& console, std::string_view text);

// Hands the collected bytes to the stream or file. Returns false (and sets `failed`) when a
// file write fails. Called whenever `bytes` has grown large, and at every end.
bool deliverOutput(LineOutput& out);

inline void deliverWhenFull(LineOutput& out) {
  if (out.bytes.size() >= out.deliverySize) deliverOutput(out);
}

// A destination that keeps every byte in `bytes` (deliverWhenFull never hands them on): what a
// renderer of an output file makes, as one text.
inline LineOutput keptOutput() {
  LineOutput out;
  out.deliverySize = static_cast<std::size_t>(-1);
  return out;
}

// A number in decimal, as std::to_string writes it, without making a string of it.
void appendDecimal(std::string& text, std::int64_t value);

}  // namespace callmap
