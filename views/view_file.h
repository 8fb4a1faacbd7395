// Writing a view's file: the whole text rendered from the call graph, put into a file of the
// current directory that is opened as the chart is (an existing file without write permission
// is refused and kept as it was; only a regular file is cut to length 0).
#pragma once

#include <string>
#include <string_view>

namespace callmap {

struct RunContext;

// The file `fileName` (20 characters, trailing blanks not counting) holds `text` afterwards.
// Stops with "Error opening file " or "Error writing file " and the file's name.
void writeViewFile(RunContext& ctx, const std::string& fileName, std::string_view text);

}  // namespace callmap
