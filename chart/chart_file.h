// The chart file <PROGRAM>.TRE: its name, its opening without truncation, and the bytes of
// its header, tree and spacing lines, all laid out by the line writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/file_handle.h"
#include "driver/line_writer.h"

namespace callmap {

struct RunContext;

struct ChartFile {
  std::string chartFileName;  // 20 characters: the program name in the chart case and ".TRE"
  FileHandle handle;
  LineOutput out;             // the chart's line-writer destination
  bool written = false;       // the first line has been written (the file was cut to 0)
  std::string lineText;       // the tree line being built (reused storage)
};

// Phase 6: forms chartFileName and opens the file without changing it, or creates it; stops
// with "Error opening CALLMAP.TRE".
void openChart(RunContext& ctx);

// The four header lines.
void writeHeader(RunContext& ctx);

// One tree line for NameList entry `entry` at `level`.
void writeTreeLine(RunContext& ctx, std::int32_t level, bool lastOfBlock, std::int32_t entry);

// One spacing line (-S): the first 2 x level characters of the indentation string.
void writeSpacingLine(RunContext& ctx, std::int32_t level);

// Delivers what is left and closes the file; a failure stops with "Error writing file ".
void closeChart(RunContext& ctx);

// Closes the file at a fatal stop without writing more to it.
void abandonChart(RunContext& ctx);

}  // namespace callmap
