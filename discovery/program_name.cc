/*
 * Builds the forms of the program name from its leading characters, folding case one character at
 * a time; the source stem is in capitals even when the chart uses small letters.
 */
#include "discovery/program_name.h"

#include <algorithm>

#include "base/run_options.h"
#include "base/text_field.h"

namespace callmap {

ProgramNames programNamesOf(const RunOptions& o) {
  // The smaller of the two keeps the index inside programName.
  const std::size_t length =
      std::min(static_cast<std::size_t>(o.programNameLength), o.programName.size());
  ProgramNames names;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = o.programName[i];
    names.rootName += o.capitals ? toCapital(c) : toSmall(c);
    names.sourceStem += toCapital(names.rootName.back());
  }
  names.fileStem = names.rootName;
  names.chartHeading = blankFilled(names.rootName, kNameWidth);
  return names;
}

}  // namespace callmap
