#include "scanner/statement_reader.h"

#include "driver/line_writer.h"
#include "driver/run_context.h"
#include "driver/text_field.h"
#include "scanner/byte_scan.h"
#include "scanner/fixed_form.h"
#include "scanner/recognition.h"

namespace callmap {
namespace {

constexpr std::size_t kEchoWidth = 12;
constexpr std::size_t kFileNameWidth = 20;
constexpr std::size_t kLastTextColumn = 72;

// The last column in `first`..72 of sourceLine holding a non-blank character, or 0.
std::size_t lastNonBlank(const std::string& line, std::size_t first) {
  return endOfNonBlank(line.data(), first - 1, kLastTextColumn);
}

void beginStatement(ReadingState& r) {
  const std::size_t last = lastNonBlank(r.sourceLine, 9);
  r.statementLength = static_cast<std::int32_t>(last != 0 ? last : 8);
  r.statement.assign(r.sourceLine, 0, static_cast<std::size_t>(r.statementLength));
}

// Appends the text of a continuation line without its leading and trailing blanks.
void appendContinuation(ReadingState& r) {
  const std::string& line = r.sourceLine;
  std::size_t end = lastNonBlank(line, 8);
  if (end == 0) end = 7;
  std::size_t start = 7;
  while (start < end && line[start - 1] == ' ') ++start;
  r.statement.append(line, start - 1, end - start + 1);
  r.statementLength += static_cast<std::int32_t>(end - start + 1);
}

void finishStatement(ReadingState& r) {
  std::string& s = r.statement;
  capitalize(s.data(), s.size());
  // Move the text to column 7.
  const std::size_t length = s.size();
  std::size_t i = 7;
  while (i < length && s[i - 1] == ' ') ++i;
  s.erase(6, i - 7);
  r.statementLength = static_cast<std::int32_t>(s.size());
}

}  // namespace

LineKind classifyLine(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  std::string& line = r.sourceLine;
  if (!ctx.options.fixedForm) {
    if (line[0] == 'C' || line[0] == 'c') return LineKind::kComment;
    return line[5] != ' ' ? LineKind::kContinuation : LineKind::kInitial;
  }
  if (isFixedFormComment(line)) return LineKind::kComment;
  const LineKind kind = line[5] != ' ' ? LineKind::kContinuation : LineKind::kInitial;
  if (kind == LineKind::kInitial) r.openDelimiter = 0;
  blankTrailingComment(line, r.openDelimiter);
  return kind;
}

void beginFile(RunContext& ctx, const std::string& fileName) {
  ReadingState& r = ctx.reading;
  r.currentFileName = blankFilled(fileName, kFileNameWidth);
  writeFree(ctx.console, {blankFilled(fileName, kEchoWidth)});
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
    if (!readSourceLine(ctx)) {
      r.fileDone = true;
      return false;
    }
    r.currentLineNumber = 0;
    while (classifyLine(ctx) == LineKind::kComment) {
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
    const LineKind kind = classifyLine(ctx);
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
