// The statement reader: reads every source file line by line and statement by statement and
// hands each finished statement, in its normal form, to recognition.
//
// Fixed-form lines: "C" or "c" in column 1 marks a comment line; any other character than a
// blank in column 6 marks a continuation line; every other line is an initial line, which
// ends the statement being assembled and begins the next. Columns 73 to 80 never reach a
// statement.
//
// Normal form of a finished statement: columns 1 to 6 hold the first line's label field and
// column 6; the text follows from column 7 on, from its first non-blank character, with the
// text of the continuation lines joined on; all of it in capitals. Its length is at least 7,
// and every column after it counts as a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/fixed_form.h"
#include "scanner/free_form_reader.h"
#include "scanner/line_reader.h"
#include "scanner/site_log.h"
#include "scanner/source_form.h"

namespace callmap {

struct LineOutput;
struct Scan;

enum class LineKind { kComment, kContinuation, kInitial };

struct ReadingState {
  std::string currentFileName;  // the file being read, blank-filled to 20 characters
  std::int32_t currentLineNumber = 0;
  std::int32_t statementLine = 0;  // a fixed-form file: the line the statement begins on, from 1
  // The function pre-pass: a columns-only line that may hold a FUNCTION head, 80 characters,
  // for its declaration tests and error report.
  std::string sourceLine;
  // The text of the last line read where it lies (the read buffer or the reader's spill, or
  // tabLine once its tabs are expanded), valid until the next read; the columns after it count
  // as blanks. By the fixed-form rules it is cut to 80 bytes and classifyLine cuts off a
  // trailing comment; the columns-only rules read no column past 72 of it.
  std::string_view lineText;
  std::string statement;                       // the statement: its significant characters
  SourceForm form = SourceForm::kColumnsOnly;  // the rules the file being read is read by
  LineReader file;                             // the open source file
  bool holdsInitialLine = false;               // lineText begins the next statement
  char openDelimiter = 0;      // --fixed-form: a character constant open at the end of the line
  bool fileDone = true;        // no statement is left in the file being read
  bool textAtColumn7 = false;  // the statement's text already begins in column 7
  std::string tabLine;         // --fixed-form: the last line read, its tabs expanded
  FreeFormReading freeForm;    // free form: what the file's last line leaves for the next statement
  BufferMasks bufferMasks;     // free form: of the read buffer's bytes
  std::int32_t fileIndex = 0;  // the file being read: its place in the source file list, from 0
  // Only while sites are logged: where each line of the statement begins in it.
  bool notesLines = false;
  std::vector<StatementLine> statementLines;
};

// Phase 7: reads every file of the SourceFileList in list order, handing each statement to
// recognition.
void scanSources(const Scan& scan);

// The steps for one file, usable on their own: beginFile echoes the name and opens the file;
// nextStatement assembles and finishes the next statement by the rules of the file's form
// (a free-form file's by free_form_reader.h) and returns false when the file holds no more;
// endFile closes it.
void beginFile(const Scan& scan, const std::string& fileName);
// What beginFile sets up for nextStatement once the file is open: also for the function
// pre-pass, which reads the statements of a file without echoing its name.
void beginStatements(ReadingState& r);
bool nextStatement(ReadingState& r, LineOutput& console);
void endFile(const Scan& scan);

// classifyFixedFormLine for a line that column 1 does not mark as a comment. One pass over the
// line (surveyFixedFormLine) decides most lines; one that holds a tab, a quote or a "!" is
// classified by classifyFixedFormLineFully.
LineKind classifyUnmarkedFixedFormLine(ReadingState& r);

// The same by every test of the line: its tabs expanded, the comment tests, its trailing comment
// cut off.
LineKind classifyFixedFormLineFully(ReadingState& r);

// classifyLine by the fixed-form rules. Most comment lines are marked in column 1, and are
// known without a call.
inline LineKind classifyFixedFormLine(ReadingState& r) {
  if (!r.lineText.empty() && isFixedFormCommentMark(r.lineText[0])) return LineKind::kComment;
  return classifyUnmarkedFixedFormLine(r);
}

// classifyLine by the columns-only rules, which look at columns 1 and 6 alone.
inline LineKind classifyColumnsOnlyLine(std::string_view line) {
  if (!line.empty() && isColumnOneComment(line[0])) return LineKind::kComment;
  const bool continued = line.size() >= kContinuationColumn && line[kContinuationColumn - 1] != ' ';
  return continued ? LineKind::kContinuation : LineKind::kInitial;
}

// The kind of the last line read (lineText) by the rules of the file's form. By the fixed-form
// rules it also cuts off the line's trailing comment, following the character constants of the
// statement from line to line.
inline LineKind classifyLine(ReadingState& r) {
  if (r.form != SourceForm::kColumnsOnly) return classifyFixedFormLine(r);
  return classifyColumnsOnlyLine(r.lineText);
}

// Reads the next line of the source file being read; false at its end (a read failure stops,
// its report on the console).
inline bool readSourceLine(ReadingState& r, LineOutput& console, std::string_view& text) {
  const ReadOutcome outcome = readLine(r.file, text);
  if (outcome == ReadOutcome::kLine) [[likely]]
    return true;
  return stopOnReadFailure(console, r.currentFileName, outcome);
}

// Closes the source file being read, if any.
void closeSourceFile(const Scan& scan);

}  // namespace callmap
