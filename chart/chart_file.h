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
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_writer.h"
#include "base/output_file.h"

namespace callmap {

struct RunOptions;

constexpr std::string_view kChartExtension = ".TRE";

struct ChartFile {
  OutputFile file;             // named by the file stem and ".TRE"
  std::string heading;         // header line 3: the program name in 20 characters
  std::string verticalString;  // the line strings of the options (-R)
  std::string branchString;
  std::string lastBranchString;
  bool utf8Lines = false;  // --utf8 with -R: line strings written as UTF-8
  std::string lineText;    // a UTF-8 tree line being built (reused storage)
  std::string seeText;     // a marker and " [see N]" (--prune; reused storage)
};

// Phase 6: opens `fileStem`.TRE in `dir` without changing it, or creates it, for a chart headed
// by `heading` and drawn with the options' line strings; stops with "Error opening
// CALLMAP.TRE".
void openChart(ChartFile& chart, const RunOptions& options, const std::filesystem::path& dir,
               std::string_view fileStem, std::string_view heading);

// The four header lines. The names are final from here on.
void writeHeader(ChartFile& chart, std::int32_t maxSublevels);

// The header line that shows the main program's name.
constexpr std::int64_t kMainProgramLine = 3;

// The number of the chart line written next, counting every line of the file from 1. A line
// that wraps is counted by its first line.
inline std::int64_t nextChartLine(const ChartFile& chart) {
  return chart.file.out.records + 1;
}

// The marker of a CALL line: four blanks.
constexpr std::string_view kCallMarker = "    ";

// One tree line for `name` at `level`, followed by `marker` (four characters, chosen by the
// walk). The line begins with the first 2 x level characters of
// `margin`, the walk's margin pairs, which go on for at least 16 more. With --prune, a
// `seeLine` other than 0 follows the marker as " [see N]": the line where the routine's calls
// are shown. The whole text is one item, so it wraps as a whole.
void writeTreeLine(ChartFile& chart, std::string_view name, std::string_view margin,
                   std::int32_t level, bool lastOfBlock, std::string_view marker,
                   std::int64_t seeLine);

// One spacing line (-S): the first 2 x level characters of `margin`.
void writeSpacingLine(ChartFile& chart, std::string_view margin, std::int32_t level);

// Delivers what is left and closes the file; a failure stops with "Error writing file ".
void closeChart(ChartFile& chart);

// Closes the file at a fatal stop without writing more to it.
void abandonChart(ChartFile& chart);

}  // namespace callmap
