#include "scanner/statement_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/line_writer.h"
#include "base/text_field.h"
#include "scanner/byte_blocks.h"
#include "scanner/fixed_form.h"
#include "scanner/recognition.h"
#include "scanner/scan.h"
#include "scanner/source_form.h"
#include "scanner/statement_scan.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// One past the last position in from..71 (columns to 72) of the line that holds a non-blank
// character, or 0. Only its text can hold one: the columns after it are blanks.
[[gnu::always_inline]] inline std::size_t textEnd(std::string_view line, std::size_t from) {
  return endOfNonBlank(line.data(), from, std::min(line.size(), kLastTextColumn));
}

// The first position in from..to - 1 of the line that holds a non-blank character, or `to`.
std::size_t firstNonBlank(std::string_view line, std::size_t from, std::size_t to) {
  const std::string_view text = line.substr(0, std::min(to, line.size()));
  const std::size_t at = skipBlanks(text, from);
  return at < text.size() ? at : to;
}

// firstNonBlank for the first line of a statement whose text is indented: it mostly begins
// within sixteen, or eight, columns, which one step over the line's bytes (those past `to`
// included) finds.
std::size_t indentedTextStart(std::string_view line, std::size_t from, std::size_t to) {
  std::size_t at = from;
  if (from + 16 <= line.size()) {
    const unsigned nonBlank = mask16(equal16(load16(line.data() + from), ' ')) ^ 0xFFFFu;
    at = nonBlank != 0 ? from + static_cast<std::size_t>(std::countr_zero(nonBlank)) : from + 16;
  } else if (std::endian::native == std::endian::little && from + 8 <= line.size()) {
    const std::uint64_t nonBlank = loadWord(line.data() + from) ^ (0x20 * kEveryByte);
    at = nonBlank != 0 ? from + static_cast<std::size_t>(std::countr_zero(nonBlank)) / 8 : from + 8;
  }
  // The step found blanks only, or there was none: the rest one byte at a time.
  return at < std::min(to, line.size()) && line[at] != ' ' ? at : firstNonBlank(line, at, to);
}

// Appends positions from..to - 1 of the line, in capitals; positions after its text are blanks.
void appendPositions(std::string& s, std::string_view line, std::size_t from, std::size_t to) {
  const std::size_t at = s.size();
  const std::size_t inText = from < line.size() ? std::min(to, line.size()) - from : 0;
  s.resize(at + to - from, ' ');
  copyCapitalized(s.data() + at, line.data() + from, inText);
}

// While sites are logged: the statement's first line (counted from 0 by currentLineNumber).
[[gnu::noinline]] void noteFirstLine(ReadingState& r) {
  r.statementLines.assign(1, {0, r.currentLineNumber + 1});
}

// beginStatement for a first line whose text does not begin in column 7, or is shorter than the
// statement taken from it (a text of fewer than 8 columns).
[[gnu::noinline]] void beginStatementSlowly(ReadingState& r, std::size_t length) {
  const std::string_view line = r.lineText;
  std::size_t from = indentedTextStart(line, kTextStart, length);
  r.textAtColumn7 = from < length;
  if (!r.textAtColumn7) from = kTextStart;
  std::string& s = r.statement;
  if (length <= line.size()) {  // the usual: an indented text, whole in the line
    s.resize(kTextStart + (length - from));
    // Columns 1 to 6 as one word of eight where both hold one; the text then overwrites columns
    // 7 and 8.
    if (s.size() >= 8 && line.size() >= 8) {
      const std::uint64_t label = capitalsOfWord(loadWord(line.data()));
      std::memcpy(s.data(), &label, sizeof label);
    } else {
      copyCapitalized(s.data(), line.data(), kTextStart);
    }
    copyCapitalized(s.data() + kTextStart, line.data() + from, length - from);
    return;
  }
  s.clear();
  appendPositions(s, line, 0, kTextStart);
  appendPositions(s, line, from, length);
}

// Takes the first line's columns 1 to 6 and its text, trimmed after its last non-blank
// character in columns 9 to 72 (so a text ending in column 7 keeps the blank of column 8).
// When the text holds a non-blank character, the statement's text is moved to column 7 here;
// otherwise moveTextToColumn7 does it once the statement is whole, as the continuation lines may
// then decide where it begins. The line is read where it lies; only the statement is copied, in
// capitals. kNotesLines: while sites are logged, where the line begins in the statement is noted.
template <bool kNotesLines>
[[gnu::always_inline]] inline void beginStatement(ReadingState& r) {
  if (kNotesLines) noteFirstLine(r);
  const std::string_view line = r.lineText;
  const std::size_t end = textEnd(line, kTextStart + 2);
  const std::size_t length = end != 0 ? end : kTextStart + 2;
  if (length > line.size() || line[kTextStart] == ' ') {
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
template <bool kNotesLines>
[[gnu::noinline]] void appendContinuation(ReadingState& r) {
  const std::string_view line = r.lineText;
  std::size_t end = textEnd(line, kTextStart + 1);
  if (end == 0) end = kTextStart + 1;
  const std::size_t from = std::min(firstNonBlank(line, kTextStart, end - 1), end - 1);
  if (kNotesLines) r.statementLines.push_back({r.statement.size(), r.currentLineNumber + 1});
  appendPositions(r.statement, line, from, end);
}

// Whether the statement's text so far ends in the keyword CALL (the whole text, or after a
// character that no name holds, as in IF (...) CALL): by the fixed-form rules the callee on
// the next line is then a word of its own.
bool endsInCallKeyword(const std::string& s) {
  const std::string_view call = kCallKeyword.substr(0, kCallKeyword.size() - 1);  // no blank
  const std::string_view text = std::string_view(s).substr(std::min(s.size(), kTextStart));
  if (!text.ends_with(call)) return false;
  return text.size() == call.size() || !isNameCharacter(text[text.size() - call.size() - 1]);
}

// Moves the text to column 7 when beginStatement could not.
[[gnu::noinline]] void moveTextToColumn7(ReadingState& r) {
  std::string& s = r.statement;
  const std::size_t length = s.size();
  std::size_t i = kTextStart;
  while (i + 1 < length && s[i] == ' ') ++i;
  s.erase(kTextStart, i - kTextStart);
  // The lines' starts move with the text; those that held only blanks begin at column 7.
  for (StatementLine& l : r.statementLines) {
    if (l.start > kTextStart) l.start = std::max(l.start, i) - (i - kTextStart);
  }
}

}  // namespace

namespace {

// The next line, read where it lies: into r.lineText. By the fixed-form rules it is cut to the
// 80 columns of a card, as their tests of the line may look past column 72; the columns-only
// rules read no column past 72, so they take it as it is.
//
// The line is read straight into r.lineText, and only its length is changed: a copy of a
// string_view that was just stored in two halves may be taken as one 16-byte load, which the
// processor cannot forward from the two stores, and that stall on every line cost the scan a
// tenth of its time.
template <SourceForm kForm>
inline bool readStatementLine(ReadingState& r, LineOutput& console) {
  if (!readSourceLine(r, console, r.lineText)) return false;
  if (kForm != SourceForm::kColumnsOnly && r.lineText.size() > kSourceLineWidth) {
    r.lineText.remove_suffix(r.lineText.size() - kSourceLineWidth);
  }
  return true;
}

// classifyLine for a file known to be read by the rules of kForm.
template <SourceForm kForm>
inline LineKind classifyLineBy(ReadingState& r) {
  if constexpr (kForm == SourceForm::kColumnsOnly) {
    return classifyColumnsOnlyLine(r.lineText);
  } else {
    return classifyFixedFormLine(r);
  }
}

// The start of the file: the first line that is not a comment line begins a statement, whatever
// its column 6 holds. False when the file holds no such line.
template <SourceForm kForm>
[[gnu::noinline]] bool findFirstStatementLine(ReadingState& r, LineOutput& console) {
  if (!readStatementLine<kForm>(r, console)) return false;
  r.currentLineNumber = 0;
  while (classifyLineBy<kForm>(r) == LineKind::kComment) {
    if (!readStatementLine<kForm>(r, console)) return false;
    ++r.currentLineNumber;
  }
  return true;
}

// Without -F, by the columns-only rules, while sites are not logged: passes over the statements
// that are one line each (the next line, already in the buffer, begins a statement) and hold
// none of the words recognition looks for, as markStatement would find on their capitals, before
// they are copied. The lines passed over are counted; the line that begins the statement to be
// read stays in lineText.
[[gnu::always_inline]] inline void passOverPlainStatements(ReadingState& r, LineOutput& console) {
  for (;;) {
    std::string_view next;
    if (!peekLine(r.file, next) || classifyColumnsOnlyLine(next) != LineKind::kInitial) return;
    // The statement beginStatement would take at once: the line's text from column 7 on.
    const std::string_view line = r.lineText;
    const std::size_t end = textEnd(line, kTextStart + 2);
    const std::size_t length = end != 0 ? end : kTextStart + 2;
    if (length > line.size() || line[kTextStart] == ' ') return;
    if (mayHoldWordsInEitherCase(line.data(), length)) return;
    readStatementLine<SourceForm::kColumnsOnly>(r, console);  // the line peeked at
    ++r.currentLineNumber;
  }
}

// nextStatement for a file read by the columns-only or the fixed-form rules, one loop for each,
// so that the columns-only rules, which look at columns 1 and 6 alone, pay for no test of the
// fixed-form rules (tabs, comments after "!", the callee of a CALL on the next line), and a run
// whose views log no sites pays for no noting of the statement's lines (kNotesLines, which
// follows r.notesLines).
template <SourceForm kForm, bool kNotesLines, bool kPassesOverPlain = false>
[[gnu::always_inline]] inline bool nextCardStatement(ReadingState& r, LineOutput& console) {
  if (r.fileDone) return false;
  if (!r.holdsInitialLine && !findFirstStatementLine<kForm>(r, console)) {
    r.fileDone = true;
    return false;
  }
  if constexpr (kPassesOverPlain) passOverPlainStatements(r, console);
  beginStatement<kNotesLines>(r);
  // The statement's first line was the last read; the count of the columns-only rules gives the
  // first line of a file 0.
  r.statementLine = r.currentLineNumber + 1;
  for (;;) {
    if (!readStatementLine<kForm>(r, console)) {
      // The last statement of the file is handed over like any other.
      r.fileDone = true;
      r.holdsInitialLine = false;
      break;
    }
    ++r.currentLineNumber;
    const LineKind kind = classifyLineBy<kForm>(r);
    if (kind == LineKind::kComment) continue;
    if (kind == LineKind::kContinuation) {
      if (kForm == SourceForm::kFixed && endsInCallKeyword(r.statement)) r.statement += ' ';
      appendContinuation<kNotesLines>(r);
      continue;
    }
    r.holdsInitialLine = true;
    break;
  }
  if (!r.textAtColumn7) moveTextToColumn7(r);
  return true;
}

}  // namespace

[[gnu::noinline]] LineKind classifyFixedFormLineFully(ReadingState& r) {
  std::string_view line = r.lineText;
  // Column 1 is looked at before the tabs: it keeps its character when they are expanded.
  if (expandTabs(line, r.tabLine)) line = r.tabLine;
  const bool continued = line.size() >= kContinuationColumn && line[kContinuationColumn - 1] != ' ';
  if (isFixedFormComment(line)) return LineKind::kComment;
  const LineKind kind = continued ? LineKind::kContinuation : LineKind::kInitial;
  if (kind == LineKind::kInitial) r.openDelimiter = 0;
  r.lineText = line.substr(0, trailingCommentStart(line, r.openDelimiter));
  return kind;
}

LineKind classifyUnmarkedFixedFormLine(ReadingState& r) {
  const std::string_view line = r.lineText;
  // One pass finds most lines plain: no tab moves their columns, no trailing comment begins in
  // them, and a character constant left open by the line before stays open through them.
  const LineSurvey survey = surveyFixedFormLine(line);
  if (survey == LineSurvey::kMarked) return classifyFixedFormLineFully(r);
  if (survey == LineSurvey::kBlankStart && isFixedFormComment(line)) return LineKind::kComment;
  if (line.size() >= kContinuationColumn && line[kContinuationColumn - 1] != ' ') {
    return LineKind::kContinuation;
  }
  r.openDelimiter = 0;
  return LineKind::kInitial;
}

void beginStatements(ReadingState& r) {
  r.holdsInitialLine = false;
  r.fileDone = false;
  r.openDelimiter = 0;
  r.freeForm = FreeFormReading{};
}

void beginFile(const Scan& scan, const std::string& fileName) {
  ReadingState& r = scan.reading;
  const std::string shown = shownFileName(scan, fileName);
  r.currentFileName = blankFilled(shown, kNameWidth);
  r.form = sourceFormOf(scan.options.fixedForm, fileName);
  writeFree(scan.console, {blankFilled(shown, kListedNameWidth)});
  openSource(r.file, scan.workDir / fileName, scan.console, r.currentFileName);
  beginStatements(r);
  scan.recognition.freeForm = FreeFormPlace{};
  scan.recognition.interfaceDepth = 0;
  beginScopeFile(scan.scopes);
}

bool nextStatement(ReadingState& r, LineOutput& console) {
  using enum SourceForm;
  switch (r.form) {
    case kColumnsOnly:
      return r.notesLines ? nextCardStatement<kColumnsOnly, true>(r, console)
                          : nextCardStatement<kColumnsOnly, false>(r, console);
    case kFixed:
      return r.notesLines ? nextCardStatement<kFixed, true>(r, console)
                          : nextCardStatement<kFixed, false>(r, console);
    case kFree:
      break;
  }
  return nextFreeFormStatement(r, console);
}

namespace {

// The scanning pass over one file by the columns-only or the fixed-form rules.
template <SourceForm kForm, bool kNotesLines, bool kPassesOverPlain = false>
void scanCardFile(const Scan& scan) {
  ReadingState& r = scan.reading;
  LineOutput& console = scan.console;
  while (nextCardStatement<kForm, kNotesLines, kPassesOverPlain>(r, console)) {
    if constexpr (kForm == SourceForm::kColumnsOnly) {
      examineColumnsOnlyStatement(scan);
    } else {
      examineFixedFormStatement(scan);
    }
  }
}

// The next free-form statement for the scanning pass. Outside interface blocks and type
// definitions a plain statement says nothing, with -F unless it may refer to a FUNCTION: the
// reader passes over it.
bool readFreeFormStatement(const Scan& scan) {
  ReadingState& r = scan.reading;
  r.freeForm.passOverPlain = scan.scopes.interfaceDepth == 0 && scan.scopes.typeOpen < 0;
  r.freeForm.functionSearch = scan.options.includeFunctions ? &scan.functions.search : nullptr;
  return nextFreeFormStatement(r, scan.console);
}

}  // namespace

void endFile(const Scan& scan) {
  closeLineReader(scan.reading.file);
  scan.reading.fileDone = true;
  scan.reading.holdsInitialLine = false;
}

void scanSources(const Scan& scan) {
  ReadingState& r = scan.reading;
  r.notesLines = scan.sites.recording;
  r.fileIndex = 0;
  const LineReadAhead ahead(r.file, scan.workDir, scan.fileNames);
  for (const std::string& fileName : scan.fileNames) {
    beginFile(scan, fileName);
    // Each form's reading and recognition in a loop of its own: the form, and whether the
    // statements' lines are noted, are tested once per file, not once per line and statement.
    using enum SourceForm;
    switch (r.form) {
      case kColumnsOnly:
        if (r.notesLines) {
          scanCardFile<kColumnsOnly, true>(scan);
        } else if (scan.options.includeFunctions) {
          scanCardFile<kColumnsOnly, false>(scan);
        } else {
          scanCardFile<kColumnsOnly, false, true>(scan);
        }
        break;
      case kFixed:
        r.notesLines ? scanCardFile<kFixed, true>(scan) : scanCardFile<kFixed, false>(scan);
        break;
      case kFree:
        while (readFreeFormStatement(scan)) examineFreeFormStatement(scan);
        break;
    }
    endFile(scan);
    ++r.fileIndex;
  }
}

void closeSourceFile(const Scan& scan) {
  closeLineReader(scan.reading.file);
}

}  // namespace callmap
