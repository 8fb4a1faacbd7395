// The statement reader: reads every source file line by line and statement by statement and
// hands each finished statement, in its normal form, to recognition.
#pragma once

#include <cstdint>
#include <string>

#include "scanner/line_reader.h"

namespace callmap {

struct RunContext;

struct ReadingState {
  std::string currentFileName;  // the file being read, blank-filled to 20 characters
  std::int32_t currentLineNumber = 0;
  std::string sourceLine;       // the last line read: 80 characters
  std::string statement;        // the finished statement: statementLength characters
  std::int32_t statementLength = 0;
  LineReader file;              // the open source file
};

// Phase 7: reads every file of the SourceFileList in list order.
void scanSources(RunContext& ctx);

// Closes the source file being read, if any.
void closeSourceFile(RunContext& ctx);

}  // namespace callmap
