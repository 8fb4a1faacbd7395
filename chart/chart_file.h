// The chart file <PROGRAM>.TRE: its name, its opening, and the bytes of its header, tree and
// spacing lines, all laid out by the line writer.
//
// It is an output file (base/output_file.h), opened before the sources are read and cut to
// length 0 only when its first line is about to be written, so a run that stops early leaves
// an older chart as it was. Lines are streamed: the line writer hands them to the file in
// pieces.
//
// With --utf8 and -R the line strings, which the walk keeps in code page 437 as two-column
// cells, are written as the UTF-8 box-drawing characters of the same look; the line writer
// then counts characters, so every line wraps where the code-page-437 chart wraps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_writer.h"
#include "base/output_file.h"

namespace callmap {

struct RunContext;

constexpr std::string_view kChartExtension = ".TRE";

struct ChartFile {
  OutputFile file;         // named by the program name in the chart case and ".TRE"
  bool utf8Lines = false;  // --utf8 with -R: line strings written as UTF-8
  std::string lineText;    // a UTF-8 tree line being built (reused storage)
  std::string seeText;     // a marker and " [see N]" (--prune; reused storage)
};

// The name of an output file: the first programNameLength characters of mainProgramName and
// the extension, blank-filled to 20 characters.
inline std::string formOutputFileName(std::string_view mainProgramName,
                                      std::int32_t programNameLength, std::string_view extension) {
  return outputFileName(mainProgramName.substr(0, static_cast<std::size_t>(programNameLength)),
                        extension);
}

// The chart file's name: the program name in the chart case and ".TRE".
inline std::string formChartFileName(std::string_view mainProgramName,
                                     std::int32_t programNameLength) {
  return formOutputFileName(mainProgramName, programNameLength, kChartExtension);
}

// Phase 6: names the chart file and opens it without changing it, or creates it; stops with
// "Error opening CALLMAP.TRE".
void openChart(RunContext& ctx);

// The four header lines. The names are final from here on.
void writeHeader(RunContext& ctx);

// The header line that shows the main program's name.
constexpr std::int64_t kMainProgramLine = 3;

// The number of the chart line written next, counting every line of the file from 1. A line
// that wraps is counted by its first line.
inline std::int64_t nextChartLine(const ChartFile& chart) {
  return chart.file.out.records + 1;
}

// The marker of a CALL line: four blanks.
constexpr std::string_view kCallMarker = "    ";

// One tree line for NameList entry `entry` at `level`, its name followed by `marker` (four
// characters, chosen by the walk). The line begins with the first 2 x level characters of
// `margin`, the walk's margin pairs, which go on for at least 16 more. With --prune, a
// `seeLine` other than 0 follows the marker as " [see N]": the line where the routine's calls
// are shown. The whole text is one item, so it wraps as a whole.
void writeTreeLine(RunContext& ctx, std::string_view margin, std::int32_t level, bool lastOfBlock,
                   std::int32_t entry, std::string_view marker, std::int64_t seeLine);

// One spacing line (-S): the first 2 x level characters of `margin`.
void writeSpacingLine(RunContext& ctx, std::string_view margin, std::int32_t level);

// Delivers what is left and closes the file; a failure stops with "Error writing file ".
void closeChart(RunContext& ctx);

// Closes the file at a fatal stop without writing more to it.
void abandonChart(RunContext& ctx);

}  // namespace callmap
