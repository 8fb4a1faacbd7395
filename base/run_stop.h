// The fatal stop, offered to every phase. A phase that meets a fatal condition writes its
// report lines and calls one of these; they write the stop message, finish the console, close
// every open file and unwind to the run entry, which returns the stopped status. They are
// declared here, below every phase, and defined by the run driver.
#pragma once

#include <string_view>

namespace callmap {

struct RunContext;

// Thrown by a stop once its lines are written; caught only by the run entry.
struct RunStopped {};

// A stop with a message text, such as "Program-name wrong".
[[noreturn]] void stop(RunContext& ctx, std::string_view text);

// The stop that closes a multi-line report: a stop message of a single blank.
[[noreturn]] void stopAfterReport(RunContext& ctx);

// The plain stop: "Stop - Program terminated.".
[[noreturn]] void stopPlain(RunContext& ctx);

}  // namespace callmap
