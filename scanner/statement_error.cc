/*
 * Prints a statement error as three console writes, then ends the run.
 */
#include "scanner/statement_error.h"

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "scanner/statement_reader.h"

namespace callmap {

void reportStatementError(LineOutput& console, const ReadingState& reading,
                          std::string_view message, std::string_view text) {
  writeFreeKept(console, {message});
  writeFreeKept(console, {"FILE: ", reading.currentFileName});
  writeFreeKept(console, {"LINE# ", reading.currentLineNumber, ": ", text});
  // Must not come back: the function is [[noreturn]], so returning would be undefined behavior.
  stopAfterReport();
}

}  // namespace callmap
