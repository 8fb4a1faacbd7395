// The statement error report, for a name that a statement lacks or that does not end where it
// must: the message, "FILE: " with the file name, "LINE# " with the line number and the text
// (the statement, or in the function pre-pass the line), then the stop with a single blank.
#pragma once

#include <string_view>

namespace callmap {

struct LineOutput;
struct ReadingState;

[[noreturn]] void reportStatementError(LineOutput& console, const ReadingState& reading,
                                       std::string_view message, std::string_view text);

}  // namespace callmap
