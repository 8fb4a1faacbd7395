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

// The last column in `first`..72 of the line holding a non-blank character, or 0. Only its text
// can hold one: the columns after it are blanks.
std::size_t lastNonBlank(std::string_view line, std::size_t first) {
  return endOfNonBlank(line.data(), first - 1, std::min(line.size(), kLastTextColumn));
}

// The first column in `first`..`last` of the line holding a non-blank character, or last + 1.
std::size_t firstNonBlank(std::string_view line, std::size_t first, std::size_t last) {
  const std::size_t end = std::min(last, line.size());
  if (first <= end && line[first - 1] != ' ') return first;  // text from column 7, as is usual
  while (first <= end && line[first - 1] == ' ') ++first;
  return first <= end ? first : last + 1;
}

// Appends columns first..last of the line, in capitals; columns after its text are blanks.
void appendColumns(std::string& s, std::string_view line, std::size_t first, std::size_t last) {
  const std::size_t at = s.size();
  if (last <= line.size()) {
    s.append(line.data() + first - 1, last - first + 1);
  } else {
    const std::size_t inText = first <= line.size() ? line.size() - first + 1 : 0;
    s.append(line.data() + first - 1, inText);
    s.append(last - first + 1 - inText, ' ');
  }
  capitalize(s.data() + at, s.size() - at);
}

// Takes the first line's columns 1 to 6 and its text, trimmed after its last non-blank
// character in columns 9 to 72 (so a text ending in column 7 keeps the blank of column 8).
// When the text holds a non-blank character, the statement's text is moved to column 7 here;
// otherwise finishStatement does it, as the continuation lines may then decide where it begins.
// The line is read where it lies; only the statement is copied, in capitals.
void beginStatement(ReadingState& r) {
  const std::string_view line = r.lineText;
  const std::size_t last = lastNonBlank(line, kTextColumn + 2);
  const std::size_t length = last != 0 ? last : kTextColumn + 1;
  std::size_t first = firstNonBlank(line, kTextColumn, length);
  r.textAtColumn7 = first <= length;
  if (!r.textAtColumn7) first = kTextColumn;
  std::string& s = r.statement;
  if (first == kTextColumn && length <= line.size()) {
    s.assign(line.data(), length);  // the whole statement lies in the line's text
    capitalize(s.data(), length);
    return;
  }
  s.clear();
  appendColumns(s, line, 1, kTextColumn - 1);
  appendColumns(s, line, first, length);
}

// Appends the text of a continuation line without its leading and trailing blanks.
void appendContinuation(ReadingState& r) {
  const std::string_view line = r.lineText;
  std::size_t end = lastNonBlank(line, kTextColumn + 1);
  if (end == 0) end = kTextColumn;
  const std::size_t start = std::min(firstNonBlank(line, kTextColumn, end - 1), end);
  appendColumns(r.statement, line, start, end);
}

void finishStatement(ReadingState& r) {
  if (r.textAtColumn7) return;
  // Move the text to column 7.
  std::string& s = r.statement;
  const std::size_t length = s.size();
  std::size_t i = kTextColumn;
  while (i < length && s[i - 1] == ' ') ++i;
  s.erase(kTextColumn - 1, i - kTextColumn);
}

}  // namespace

namespace {

// The next line, read where it lies: into ctx.reading.lineText.
bool readStatementLine(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  if (takeBufferedLine(r.file, r.lineText)) return true;
  std::string_view text;
  return readSourceLineText(ctx, text);
}

}  // namespace

LineKind classifyFixedFormLine(ReadingState& r) {
  const std::string_view line = r.lineText;
  const bool continued = line.size() >= kContinuationColumn && line[kContinuationColumn - 1] != ' ';
  if (isFixedFormComment(line)) return LineKind::kComment;
  const LineKind kind = continued ? LineKind::kContinuation : LineKind::kInitial;
  if (kind == LineKind::kInitial) r.openDelimiter = 0;
  r.lineText = line.substr(0, trailingCommentStart(line, r.openDelimiter));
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
}

bool nextStatement(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  if (r.fileDone) return false;
  if (!r.holdsInitialLine) {
    // The start of the file: the first line that is not a comment line begins a statement,
    // whatever its column 6 holds.
    if (!readStatementLine(ctx)) {
      r.fileDone = true;
      return false;
    }
    r.currentLineNumber = 0;
    while (classifyLine(r) == LineKind::kComment) {
      if (!readStatementLine(ctx)) {
        r.fileDone = true;
        return false;
      }
      ++r.currentLineNumber;
    }
  }
  beginStatement(r);
  for (;;) {
    if (!readStatementLine(ctx)) {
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
