#include "chart/chart_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/run_options.h"
#include "base/run_stop.h"
#include "base/text_field.h"

namespace callmap {
namespace {

// The longest tree line text put together in one piece: 50 levels of margin, the branch, a name
// of 20 characters, the marker and a reference " [see N]". A longer one is laid out from its
// pieces.
constexpr std::size_t kTreeLineRoom = 2 * 50 + 2 + 20 + 4 + 26;

// Appends a part of the margin or a branch string, whose only bytes are blanks and the code
// page 437 line characters, in UTF-8.
void appendUtf8LineStrings(std::string& text, std::string_view cells) {
  for (const char c : cells) {
    switch (static_cast<unsigned char>(c)) {
      case 0xB3:
        text += "\xE2\x94\x82";  // U+2502, vertical
        break;
      case 0xC3:
        text += "\xE2\x94\x9C";  // U+251C, vertical and right
        break;
      case 0xC0:
        text += "\xE2\x94\x94";  // U+2514, up and right
        break;
      case 0xC4:
        text += "\xE2\x94\x80";  // U+2500, horizontal
        break;
      default:
        text += c;
        break;
    }
  }
}

// With --utf8: the line strings `first` and `second` in their UTF-8 form, in one piece (built
// in the chart's lineText).
std::string_view utf8LineStrings(ChartFile& chart, std::string_view first,
                                 std::string_view second = {}) {
  std::string& text = chart.lineText;
  text.clear();
  appendUtf8LineStrings(text, first);
  appendUtf8LineStrings(text, second);
  return text;
}

// Line strings as written: the bytes themselves, or with --utf8 their UTF-8 form.
std::string_view lineStringsAsWritten(ChartFile& chart, std::string_view cells) {
  return chart.utf8Lines ? utf8LineStrings(chart, cells) : cells;
}

// The marker followed by " [see N]", built in the chart's seeText.
std::string_view markerAndSee(ChartFile& chart, std::string_view marker, std::int64_t line) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, line);
  (void)ec;
  chart.seeText.assign(marker);
  chart.seeText.append(" [see ");
  chart.seeText.append(digits, end);
  chart.seeText.push_back(']');
  return chart.seeText;
}

// Free layout of one text item, from a buffer that holds the item's characters from buffer[1]
// on and has room for freeRecordsSize(length) bytes: the records' leading blanks and line ends
// are put in place around the characters, and the records go to the file's bytes in one copy.
// The same bytes as writeFree(out, {item}) for a file.
void writeInPlace(LineOutput& out, char* buffer, std::size_t length) {
  constexpr auto kRoom = static_cast<std::size_t>(kRecordRoom);
  constexpr std::string_view kBreak = "\r\n ";  // a record's line end and the next one's blank
  const std::size_t records = length / kRoom + 1;
  // From the last record back, each record's characters move on by the breaks in front of it.
  for (std::size_t k = records - 1; k > 0; --k) {
    const std::size_t first = k * kRoom;
    char* to = buffer + 1 + first + k * kBreak.size();
    std::memmove(to, buffer + 1 + first, std::min(kRoom, length - first));
    std::memcpy(to - kBreak.size(), kBreak.data(), kBreak.size());
  }
  buffer[0] = ' ';
  std::memcpy(buffer + 1 + length + (records - 1) * kBreak.size(), kLineEnd.data(),
              kLineEnd.size());
  out.bytes.append(buffer, freeRecordsSize(length));
  out.records += static_cast<std::int64_t>(records);
  deliverWhenFull(out);
}

// Called before every line: the first line cuts the file to length 0, so a written chart never
// keeps bytes of an older one. A chart that cannot be cut, written, flushed or closed ends the
// run: the chart is not complete, and the console says which file failed.
void beginLine(ChartFile& chart) {
  if (!chart.file.replaced && !replaceOutputFile(chart.file)) stopWritingFailed(chart.file.name);
}

// Called after every line: the line writer may have delivered a piece to the file.
void endLine(const ChartFile& chart) {
  if (chart.file.out.failed) stopWritingFailed(chart.file.name);
}

}  // namespace

void openChart(ChartFile& chart, const RunOptions& options, const std::filesystem::path& dir,
               std::string_view fileStem, std::string_view heading) {
  if (!openOutputFile(chart.file, dir, outputFileName(fileStem, kChartExtension),
                      kChartDeliverySize)) {
    // The message keeps its fixed name whatever the chart is called; with a long option a
    // second line names the file that failed.
    if (!options.longOptionGiven) stop("Error opening CALLMAP.TRE");
    stopWithNotes("Error opening CALLMAP.TRE",
                  {"The chart file " + std::string(withoutTrailingBlanks(chart.file.name)) +
                   " cannot be created or replaced."});
  }
  chart.heading = heading;
  chart.verticalString = options.verticalString;
  chart.branchString = options.branchString;
  chart.lastBranchString = options.lastBranchString;
  chart.utf8Lines = options.utf8 && options.rectangular;
  chart.file.out.countColumns = chart.utf8Lines;
}

void writeHeader(ChartFile& chart, std::int32_t maxSublevels) {
  LineOutput& out = chart.file.out;
  beginLine(chart);
  // Room for a piece and the lines that take it past its size: the bytes never grow by
  // doubling to twice the piece.
  out.bytes.reserve(kChartDeliverySize + kChartDeliverySize / 8);
  writeFixed(out, "Maximum sublevels: ", maxSublevels);
  writeFree(out, {});
  writeFree(out, {chart.heading});
  writeFree(out, {lineStringsAsWritten(chart, chart.verticalString)});
  endLine(chart);
}

void writeTreeLine(ChartFile& chart, std::string_view name, std::string_view margins,
                   std::int32_t level, bool lastOfBlock, std::string_view marker,
                   std::int64_t seeLine) {
  beginLine(chart);
  const std::string_view margin = margins.substr(0, 2 * static_cast<std::size_t>(level));
  const std::string_view branch = lastOfBlock ? chart.lastBranchString : chart.branchString;
  const std::string_view tail = seeLine == 0 ? marker : markerAndSee(chart, marker, seeLine);
  if (chart.utf8Lines) {
    writeFree(chart.file.out, {utf8LineStrings(chart, margin, branch), name, tail});
  } else if (const std::size_t length = margin.size() + branch.size() + name.size() + tail.size();
             length <= kTreeLineRoom && margin.size() + 16 <= margins.size()) {
    // The line is put together where its records are built: the margin sixteen bytes at a time
    // (the margin pairs go on past it), then the other pieces.
    char records[freeRecordsSize(kTreeLineRoom) + 16];
    char* text = records + 1;
    for (std::size_t i = 0; i < margin.size(); i += 16)
      std::memcpy(text + i, margin.data() + i, 16);
    char* p = text + margin.size();
    for (const std::string_view piece : {branch, name, tail}) {
      std::memcpy(p, piece.data(), piece.size());
      p += piece.size();
    }
    writeInPlace(chart.file.out, records, length);
  } else {
    writeFree(chart.file.out, {margin, branch, name, tail});
  }
  endLine(chart);
}

void writeSpacingLine(ChartFile& chart, std::string_view margins, std::int32_t level) {
  beginLine(chart);
  const std::string_view margin = margins.substr(0, 2 * static_cast<std::size_t>(level));
  writeFree(chart.file.out, {lineStringsAsWritten(chart, margin)});
  endLine(chart);
}

void closeChart(ChartFile& chart) {
  if (!closeOutputFile(chart.file)) stopWritingFailed(chart.file.name);
}

void abandonChart(ChartFile& chart) {
  abandonOutputFile(chart.file);
}

}  // namespace callmap
