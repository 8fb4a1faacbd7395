// The fatal stop, offered to every phase. A phase that meets a fatal condition writes its
// report lines and calls one of these; they write the stop message, finish the console, close
// every open file and unwind to the run entry, which returns the stopped status. They are
// declared here, below every phase, and defined by the run driver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace callmap {

struct RunContext;

// Thrown by a stop once its lines are written; caught only by the run entry.
struct RunStopped {};

// A stop with a message text, such as "Program-name wrong".
[[noreturn]] void stop(RunContext& ctx, std::string_view text);

// A stop whose message is followed by lines that say more: what the run found, or what would
// have helped. Each is written as the message is, whole, with its line end.
[[noreturn]] void stopWithNotes(RunContext& ctx, std::string_view text,
                                const std::vector<std::string>& notes);

// The stop that closes a multi-line report: a stop message of a single blank.
[[noreturn]] void stopAfterReport(RunContext& ctx);

// The stop of a run whose main program no source declares: "Program not in list (did you use
// capitals/lower case?)". With a long option, what the sources do declare follows, and a chart
// file that the run created is removed.
[[noreturn]] void stopProgramNotInList(RunContext& ctx);

// The plain stop: "Stop - Program terminated.".
[[noreturn]] void stopPlain(RunContext& ctx);

}  // namespace callmap
