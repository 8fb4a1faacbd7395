// The process entry: runs the tool on the current directory with standard output as the
// console.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "driver/run_driver.h"

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) and a closed pipe would otherwise kill the process in the
  // middle of a write; ignored, they make that write fail, and the run ends as it ends on any
  // other failed write: the chart or DOT file with its message, the console as below.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::ios::sync_with_stdio(false);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int status = callmap::run(arguments, ".", std::cout);
  // A console that could not be written (a full disk, a closed pipe) must not pass for a
  // complete run.
  if (!std::cout.flush()) {
    std::cerr << "callmap: error writing standard output\n";
    status = callmap::kStatusStopped;
  }
  return status;
}
