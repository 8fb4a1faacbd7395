// The process entry: runs the tool on the current directory with standard output as the
// console.
#include <iostream>
#include <string>
#include <vector>

#include "driver/run_driver.h"

int main(int argc, char** argv) {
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
