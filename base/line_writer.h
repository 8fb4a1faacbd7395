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

// A destination of the line writer: the console or one output file. Laid-out bytes collect
// in `bytes` and are handed on by deliverOutput().
struct LineOutput {
  bool isConsole = false;
  bool consoleLineOpen = false;    // console only: a shown line still awaits its line end
  std::string bytes;               // laid out, not yet delivered
  std::string record;              // the record being built (reused storage)
  std::string joined;              // the pieces of a writeFreePieces item (reused storage)
  std::ostream* stream = nullptr;  // the console's stream
  int fd = -1;                     // a file's descriptor
  bool failed = false;             // a delivery to the file failed
  bool countColumns = false;       // UTF-8 text: the free layout counts characters, not bytes
  std::int64_t records = 0;        // records ended so far: a file's lines, the console's lines
};

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kRecordRoom = 79;  // item characters that fit behind a record's leading blank

// Free layout: one request of any number of items; no item yields one record of one blank.
// With `countColumns` the room of a record is counted in characters of UTF-8 text (a
// continuation byte 10xxxxxx takes no column), and a record never ends inside a sequence.
void writeFree(LineOutput& out, std::initializer_list<LineItem> items);

// Free layout of a request with one text item given in pieces, joined with nothing between
// them: the same bytes as writeFree(out, {joined}). A file line that needs no wrapping goes
// straight into `bytes`, so a chart line is copied once.
void writeFreePieces(LineOutput& out, std::initializer_list<std::string_view> pieces);

// Fixed layout: `text` unchanged, then `number` right-aligned in 3 columns, no leading blank.
void writeFixed(LineOutput& out, std::string_view text, std::int32_t number);

// The final message of a stop: ends an open console line, then the text and its line end.
void stopMessage(LineOutput& console, std::string_view text);

// Hands the collected bytes to the stream or file. Returns false (and sets `failed`) when a
// file write fails. Called whenever `bytes` has grown large, and at every end.
bool deliverOutput(LineOutput& out);

// Output is delivered in pieces of about this size.
constexpr std::size_t kDeliverySize = 64 * 1024;

inline void deliverWhenFull(LineOutput& out) {
  if (out.bytes.size() >= kDeliverySize) deliverOutput(out);
}

}  // namespace callmap
