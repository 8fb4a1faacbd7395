// The fatal stop, offered to every phase. A phase that meets a fatal condition writes its
// report lines and calls one of these; they unwind to the run entry, which writes the stop
// message, finishes the console, closes every open file and returns the stopped status.
// Nothing a phase holds is needed for it, so a phase takes only the records it works on.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace callmap {

// Thrown by a stop; caught only by the run entry (and by tests that run single phases).
struct RunStopped {
  std::string message;  // the stop message, written when the run entry ends the run
  // Lines that say more, written after the message as it is: a guess at the option meant, the
  // form an option takes, a hint.
  std::vector<std::string> notes = {};
  // The main program was not found among the declarations: with a long option, the run entry
  // adds what the sources do declare.
  bool programNotInList = false;
  // A report line written before the message (hasReport), such as "Error writing file " and a
  // name.
  std::string report = {};
  bool hasReport = false;
};

// A stop with a message text, such as "Program-name wrong".
[[noreturn]] inline void stop(std::string_view text) {
  throw RunStopped{std::string(text)};
}

// A stop whose message is followed by lines that say more: what the run found, or what would
// have helped. Each is written as the message is, whole, with its line end.
[[noreturn]] inline void stopWithNotes(std::string_view text, std::vector<std::string> notes) {
  throw RunStopped{std::string(text), std::move(notes)};
}

// The stop of a run whose main program no source declares: "Program not in list (did you use
// capitals/lower case?)". With a long option, the run entry adds what the sources do declare
// and removes a chart file that the run created.
[[noreturn]] inline void stopProgramNotInList() {
  throw RunStopped{"Program not in list (did you use capitals/lower case?)", {}, true};
}

// The stop that closes a multi-line report the phase has written: a stop message of a single
// blank.
[[noreturn]] inline void stopAfterReport() {
  stop(" ");
}

// The stop after a report of one line: the line is written by the run entry, then the stop
// message of a single blank.
[[noreturn]] inline void stopWithReport(std::string line) {
  throw RunStopped{" ", {}, false, std::move(line), true};
}

// The plain stop: "Stop - Program terminated.".
[[noreturn]] inline void stopPlain() {
  stop("Stop - Program terminated.");
}

}  // namespace callmap
