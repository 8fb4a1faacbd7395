// The process entry: runs the tool on the current directory with standard output as the
// console.
#include <iostream>
#include <string>
#include <vector>

#include "driver/run_driver.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return callmap::run(arguments, ".", std::cout);
}
