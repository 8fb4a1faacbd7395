#include "scanner/statement_reader.h"

#include <algorithm>

#include "base/line_writer.h"
#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/byte_scan.h"
#include "scanner/fixed_form.h"
#include "scanner/recognition.h"
#include "scanner/source_form.h"

namespace callmap {
namespace {

// The last column in `first`..72 of sourceLine holding a non-blank character, or 0. Only the
// text of the line read can hold one: the rest of sourceLine is blank-filled.
std::size_t lastNonBlank(const ReadingState& r, std::size_t first) {
  const std::size_t last = std::min(r.file.textLength, kLastTextColumn);
  return endOfNonBlank(r.sourceLine.data(), first - 1, last);
}

// Takes the first line's columns 1 to 6 and its text, trimmed after its last non-blank
// character in columns 9 to 72 (so a text ending in column 7 keeps the blank of column 8).
// When the text holds a non-blank
// character, the statement's text is moved to column 7 here; otherwise finishStatement does
// it, as the continuation lines may then decide where it begins.
void beginStatement(ReadingState& r) {
  const char* line = r.sourceLine.data();
  const std::size_t last = lastNonBlank(r, kTextColumn + 2);
  const std::size_t length = last != 0 ? last : kTextColumn + 1;
  std::size_t first = kTextColumn;
  while (first <= length && line[first - 1] == ' ') ++first;
  r.textAtColumn7 = first <= length;
  if (!r.textAtColumn7) first = kTextColumn;
  std::string& s = r.statement;
  if (first == kTextColumn) {
    s.assign(line, length);
  } else {
    s.assign(line, kTextColumn - 1);
    s.append(line + first - 1, length - first + 1);
  }
}

// Appends the text of a continuation line without its leading and trailing blanks.
void appendContinuation(ReadingState& r) {
  const char* line = r.sourceLine.data();
  std::size_t end = lastNonBlank(r, kTextColumn + 1);
  if (end == 0) end = kTextColumn;
  std::size_t start = kTextColumn;
  while (start < end && line[start - 1] == ' ') ++start;
  r.statement.append(line + start - 1, end - start + 1);
}

void finishStatement(ReadingState& r) {
  std::string& s = r.statement;
  capitalize(s.data(), s.size());
  if (!r.textAtColumn7) {
    // Move the text to column 7.
    const std::size_t length = s.size();
    std::size_t i = kTextColumn;
    while (i < length && s[i - 1] == ' ') ++i;
    s.erase(kTextColumn - 1, i - kTextColumn);
  }
}

}  // namespace

LineKind classifyLine(ReadingState& r) {
  std::string& line = r.sourceLine;
  const bool continued = line[kContinuationColumn - 1] != ' ';
  if (r.form == SourceForm::kHistorical) {
    if (isHistoricalComment(line[0])) return LineKind::kComment;
    return continued ? LineKind::kContinuation : LineKind::kInitial;
  }
  if (isFixedFormComment(line)) return LineKind::kComment;
  const LineKind kind = continued ? LineKind::kContinuation : LineKind::kInitial;
  if (kind == LineKind::kInitial) r.openDelimiter = 0;
  blankTrailingComment(line, r.openDelimiter);
  return kind;
}

void beginFile(RunContext& ctx, const std::string& fileName) {
  ReadingState& r = ctx.reading;
  r.currentFileName = blankFilled(fileName, kNameWidth);
  r.form = sourceFormOf(ctx, fileName);
  writeFree(ctx.console, {blankFilled(fileName, kListedNameWidth)});
  openSource(ctx, fileName);
  r.holdsInitialLine = false;
  r.fileDone = false;
  r.openDelimiter = 0;
  r.freeForm = FreeFormReading{};
  ctx.recognition.freeForm = FreeFormPlace{};
}

bool nextStatement(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  if (r.form == SourceForm::kFree) return nextFreeFormStatement(ctx);
  if (r.fileDone) return false;
  if (!r.holdsInitialLine) {
    // The start of the file: the first line that is not a comment line begins a statement,
    // whatever its column 6 holds.
    if (!readSourceLine(ctx)) {
      r.fileDone = true;
      return false;
    }
    r.currentLineNumber = 0;
    while (classifyLine(r) == LineKind::kComment) {
      if (!readSourceLine(ctx)) {
        r.fileDone = true;
        return false;
      }
      ++r.currentLineNumber;
    }
  }
  beginStatement(r);
  for (;;) {
    if (!readSourceLine(ctx)) {
      // The last statement of the file is handed over like any other.
      r.fileDone = true;
      r.holdsInitialLine = false;
      break;
    }
    ++r.currentLineNumber;
    const LineKind kind = classifyLine(r);
    if (kind == LineKind::kComment) continue;
    if (kind == LineKind::kContinuation) {
      appendContinuation(r);
      continue;
    }
    r.holdsInitialLine = true;
    break;
  }
  finishStatement(r);
  return true;
}

void endFile(RunContext& ctx) {
  closeLineReader(ctx.reading.file);
  ctx.reading.fileDone = true;
  ctx.reading.holdsInitialLine = false;
}

void scanSources(RunContext& ctx) {
  for (const std::string& fileName : ctx.sources.fileNames) {
    beginFile(ctx, fileName);
    while (nextStatement(ctx)) examineStatement(ctx);
    endFile(ctx);
  }
}

void closeSourceFile(RunContext& ctx) {
  closeLineReader(ctx.reading.file);
}

}  // namespace callmap
