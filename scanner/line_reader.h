// The line layer shared by the function pre-pass and the statement reader: open a source file,
// read it one line at a time into the 80-column sourceLine, close it.
#pragma once

#include <string>

#include "driver/file_handle.h"

namespace callmap {

struct LineReader {
  FileHandle handle;
};

}  // namespace callmap
