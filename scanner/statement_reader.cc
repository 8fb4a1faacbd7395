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
  const std::size_t inText = first <= line.size() ? std::min(last, line.size()) - first + 1 : 0;
  s.resize(at + last - first + 1, ' ');
  copyCapitalized(s.data() + at, line.data() + first - 1, inText);
}

// beginStatement for a first line whose text does not begin in column 7, or is shorter than the
// statement taken from it (a text of fewer than 8 columns).
[[gnu::noinline]] void beginStatementSlowly(ReadingState& r, std::size_t length) {
  const std::string_view line = r.lineText;
  std::size_t first = firstNonBlank(line, kTextColumn, length);
  r.textAtColumn7 = first <= length;
  if (!r.textAtColumn7) first = kTextColumn;
  std::string& s = r.statement;
  s.clear();
  appendColumns(s, line, 1, kTextColumn - 1);
  appendColumns(s, line, first, length);
}

// Takes the first line's columns 1 to 6 and its text, trimmed after its last non-blank
// character in columns 9 to 72 (so a text ending in column 7 keeps the blank of column 8).
// When the text holds a non-blank character, the statement's text is moved to column 7 here;
// otherwise moveTextToColumn7 does it once the statement is whole, as the continuation lines may
// then decide where it begins. The line is read where it lies; only the statement is copied, in
// capitals.
inline void beginStatement(ReadingState& r) {
  const std::string_view line = r.lineText;
  const std::size_t last = lastNonBlank(line, kTextColumn + 2);
  const std::size_t length = last != 0 ? last : kTextColumn + 1;
  if (length > line.size() || line[kTextColumn - 1] == ' ') {
    beginStatementSlowly(r, length);
    return;
  }
  // The usual: the text begins in column 7 and the statement lies whole in the line.
  r.textAtColumn7 = true;
  std::string& s = r.statement;
  s.resize(length);
  copyCapitalized(s.data(), line.data(), length);
}

// Appends the text of a continuation line without its leading and trailing blanks.
[[gnu::noinline]] void appendContinuation(ReadingState& r) {
  const std::string_view line = r.lineText;
  std::size_t end = lastNonBlank(line, kTextColumn + 1);
  if (end == 0) end = kTextColumn;
  const std::size_t start = std::min(firstNonBlank(line, kTextColumn, end - 1), end);
  appendColumns(r.statement, line, start, end);
}

// Moves the text to column 7 when beginStatement could not.
[[gnu::noinline]] void moveTextToColumn7(ReadingState& r) {
  std::string& s = r.statement;
  const std::size_t length = s.size();
  std::size_t i = kTextColumn;
  while (i < length && s[i - 1] == ' ') ++i;
  s.erase(kTextColumn - 1, i - kTextColumn);
}

}  // namespace

namespace {

// The next line, read where it lies: into ctx.reading.lineText, cut to the 80 columns of a
// fixed-form line.
inline bool readStatementLine(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  std::string_view text;
  if (!readSourceLine(ctx, r.file, text)) return false;
  r.lineText = text.substr(0, kSourceLineWidth);
  return true;
}

// The start of the file: the first line that is not a comment line begins a statement, whatever
// its column 6 holds. False when the file holds no such line.
[[gnu::noinline]] bool findFirstStatementLine(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  if (!readStatementLine(ctx)) return false;
  r.currentLineNumber = 0;
  while (classifyLine(r) == LineKind::kComment) {
    if (!readStatementLine(ctx)) return false;
    ++r.currentLineNumber;
  }
  return true;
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
  r.freeForm = FreeFormReading{};
  ctx.recognition.freeForm = FreeFormPlace{};
  beginScopeFile(ctx.scopes);
}

bool nextStatement(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  if (r.form == SourceForm::kFree) return nextFreeFormStatement(ctx);
  if (r.fileDone) return false;
  if (!r.holdsInitialLine && !findFirstStatementLine(ctx)) {
    r.fileDone = true;
    return false;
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
  if (!r.textAtColumn7) moveTextToColumn7(r);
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
