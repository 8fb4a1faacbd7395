#include "chart/chart_file.h"

#include <charconv>
#include <cstring>

#include "base/run_stop.h"
#include "base/text_field.h"
#include "driver/run_context.h"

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

// Called before every line: the first line cuts the file to length 0, so a written chart never
// keeps bytes of an older one. A chart that cannot be cut, written, flushed or closed ends the
// run: the chart is not complete, and the console says which file failed.
void beginLine(RunContext& ctx) {
  OutputFile& file = ctx.chart.file;
  if (!file.replaced && !replaceOutputFile(file)) stopWritingFailed(ctx.console, file.name);
}

// Called after every line: the line writer may have delivered a piece to the file.
void endLine(RunContext& ctx) {
  if (ctx.chart.file.out.failed) stopWritingFailed(ctx.console, ctx.chart.file.name);
}

}  // namespace

void openChart(RunContext& ctx) {
  ChartFile& chart = ctx.chart;
  if (!openOutputFile(chart.file, ctx.workDir,
                      formChartFileName(ctx.mainProgramName, ctx.options.programNameLength),
                      kChartDeliverySize)) {
    stop("Error opening CALLMAP.TRE");
  }
  chart.utf8Lines = ctx.options.utf8 && ctx.options.rectangular;
  chart.file.out.countColumns = chart.utf8Lines;
}

void writeHeader(RunContext& ctx) {
  const RunOptions& o = ctx.options;
  LineOutput& out = ctx.chart.file.out;
  beginLine(ctx);
  writeFixed(out, "Maximum sublevels: ", o.maxSublevels);
  writeFree(out, {});
  writeFree(out, {ctx.mainProgramName});
  writeFree(out, {lineStringsAsWritten(ctx.chart, o.verticalString)});
  endLine(ctx);
}

void writeTreeLine(RunContext& ctx, std::string_view margins, std::int32_t level, bool lastOfBlock,
                   std::int32_t entry, std::string_view marker, std::int64_t seeLine) {
  const RunOptions& o = ctx.options;
  beginLine(ctx);
  const std::string_view margin = margins.substr(0, 2 * static_cast<std::size_t>(level));
  const std::string_view branch = lastOfBlock ? o.lastBranchString : o.branchString;
  const std::string_view name = nameAt(ctx.names, entry);
  const std::string_view tail = seeLine == 0 ? marker : markerAndSee(ctx.chart, marker, seeLine);
  if (ctx.chart.utf8Lines) {
    writeFree(ctx.chart.file.out, {utf8LineStrings(ctx.chart, margin, branch), name, tail});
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
    writeFreeInPlace(ctx.chart.file.out, records, length);
  } else {
    writeFree(ctx.chart.file.out, {margin, branch, name, tail});
  }
  endLine(ctx);
}

void writeSpacingLine(RunContext& ctx, std::string_view margins, std::int32_t level) {
  beginLine(ctx);
  const std::string_view margin = margins.substr(0, 2 * static_cast<std::size_t>(level));
  writeFree(ctx.chart.file.out, {lineStringsAsWritten(ctx.chart, margin)});
  endLine(ctx);
}

void closeChart(RunContext& ctx) {
  if (!closeOutputFile(ctx.chart.file)) stopWritingFailed(ctx.console, ctx.chart.file.name);
}

void abandonChart(RunContext& ctx) {
  abandonOutputFile(ctx.chart.file);
}

}  // namespace callmap
