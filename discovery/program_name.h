// The forms of the program name (phase 3), made once from the first argument.
#pragma once

#include <string>

namespace callmap {

struct RunOptions;

struct ProgramNames {
  // The routine the chart begins with: the name in the chart case (capitals, or small letters
  // with -L). The walk looks it up among the declarations, trailing blanks not counting.
  std::string rootName;
  // The stem of every output file's name: the name in the chart case, as long as typed.
  std::string fileStem;
  // Header line 3 of the chart: the root name filled to 20 characters (kept whole when longer,
  // as --unlimited allows).
  std::string chartHeading;
  // The main program's source file name without its extension: the name in capitals.
  std::string sourceStem;
};

ProgramNames programNamesOf(const RunOptions& options);

}  // namespace callmap
