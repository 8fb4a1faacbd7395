// Declaration recognition: PROGRAM, SUBROUTINE and FUNCTION statements open a routine.
//
// The tests run in this order and the first that applies decides:
//   SUBROUTINE  columns 7-17 hold "SUBROUTINE "; the name within columns 18-37
//   PROGRAM     columns 7-14 hold "PROGRAM ";    the name within columns 15-34
//   FUNCTION    "FUNCTION " begins in columns 1-24 and a "(" stands in the statement; after
//               column 7 a type word must begin the text in column 7; the name has any length
#include <string_view>

#include "base/line_writer.h"
#include "scanner/fixed_form.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/scan.h"
#include "scanner/source_form.h"
#include "scanner/statement_error.h"
#include "scanner/statement_scan.h"
#include "scanner/statement_text.h"
#include "scanner/type_names.h"

namespace callmap {
namespace {

constexpr std::size_t kNameWindow = 20;

struct DeclarationKind {
  std::string_view keyword;  // with its blank
  EntryKind kind;
  std::string_view warning;
  std::string_view namePrefix;
};

constexpr DeclarationKind kSubroutine = {"SUBROUTINE ", kSubroutineEntry,
                                         "WARNING: Double SUBROUTINE declaration.", "SUBROUTINE: "};
constexpr DeclarationKind kProgram = {"PROGRAM ", kProgramEntry,
                                      "WARNING: Double PROGRAM declaration.", "PROGRAM: "};
constexpr DeclarationKind kFunction = {kFunctionKeyword, kFunctionEntry,
                                       "WARNING: Double FUNCTION declaration.", "FUNCTION: "};

// The window rule: the blanks in front of the name, the name and the character that ends it
// all lie within the 20 positions from `after`, the position after the keyword.
std::string_view windowName(const Scan& scan, std::string_view text, std::size_t after) {
  const std::size_t windowEnd = after + kNameWindow;
  std::size_t i = after;
  while (i < windowEnd && charOrBlank(text, i) == ' ') ++i;
  if (i >= windowEnd)
    reportStatementError(scan.console, scan.reading, "NAME TOO LONG", scan.reading.statement);
  const std::size_t first = i++;
  while (i < windowEnd && charOrBlank(text, i) != ' ' && charOrBlank(text, i) != '(') ++i;
  if (i >= windowEnd)
    reportStatementError(scan.console, scan.reading, "NAME TOO LONG", scan.reading.statement);
  return text.substr(first, i - first);
}

// A name of any length: its first character whatever it is, then up to a blank or "(".
std::string_view freeName(const Scan& scan, std::string_view text, std::size_t after) {
  const std::size_t first = skipBlanks(text, after);
  if (first >= text.size())
    reportStatementError(scan.console, scan.reading, "NAME TOO LONG", scan.reading.statement);
  return text.substr(first, nameEnd(text, first + 1) - first);
}

std::string_view routineName(const Scan& scan, std::string_view text, const DeclarationKind& d) {
  const std::size_t after = kTextStart + d.keyword.size();
  return scan.reading.form == SourceForm::kFixed ? freeName(scan, text, after)
                                                 : windowName(scan, text, after);
}

// The statement the declaration tests see: with --fixed-form, without declaration prefixes,
// as if the rest began in column 7.
[[gnu::noinline]] const std::string& unprefixedView(const Scan& scan) {
  const std::string& statement = scan.reading.statement;
  if (statement.size() <= kTextStart) return statement;
  const std::size_t prefix =
      declarationPrefixLength(std::string_view(statement).substr(kTextStart));
  if (prefix == 0) return statement;
  std::string& view = scan.recognition.unprefixed;
  view.assign(statement, 0, kTextStart);
  view.append(statement, kTextStart + prefix);
  return view;
}

const std::string& declarationView(const Scan& scan) {
  return scan.reading.form == SourceForm::kFixed ? unprefixedView(scan) : scan.reading.statement;
}

// The position of the FUNCTION keyword when the statement is a FUNCTION declaration, else npos.
// `p` is the position of the first "FUNCTION " when it begins by column 24 (else npos): only
// that occurrence counts.
std::size_t functionKeyword(std::string_view text, std::size_t p) {
  if (p == npos || text.find('(') == npos) return npos;
  if (p > kTextStart) {
    bool typed = false;
    for (std::string_view typeWord : kTypeNameTable) {
      if (text.find(typeWord) == kTextStart) {
        typed = true;
        break;
      }
    }
    if (!typed) return npos;
  }
  return p;
}

void warnDoubleDeclaration(const Scan& scan, const DeclarationKind& d, std::string_view name) {
  if (scan.reading.form == SourceForm::kColumnsOnly) scan.recognition.columnsOnlyWarning = true;
  writeFreeKept(scan.console, {d.warning});
  writeFreeKept(scan.console, {"First declaration is used!"});
  writeFreeKept(scan.console, {d.namePrefix, name});
}

// Whether a FUNCTION statement text (from column 7) has the prefix RECURSIVE and a RESULT
// clause after its argument list.
bool recursiveWithResult(std::string_view text) {
  bool recursive = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view word = wordAt(text, i);
    if (word.empty()) {
      ++i;
      continue;
    }
    if (word == "RECURSIVE") recursive = true;
    if (word == "FUNCTION") {
      const std::size_t name = skipBlanks(text, i + word.size());
      const std::size_t open = skipBlanks(text, name + wordAt(text, name).size());
      if (!recursive || open >= text.size() || text[open] != '(') return false;
      const std::size_t close = closingParenthesis(text, open);
      if (close == std::string_view::npos) return false;
      const std::size_t result = skipBlanks(text, close);
      return wordIs(text, result, "RESULT");
    }
    i += word.size();
  }
  return false;
}

// The duplicate test, then the declaration stored or refused.
void declare(const Scan& scan, const DeclarationKind& d, std::string_view name) {
  RecognitionState& r = scan.recognition;
  if (findDeclaration(scan.names, scan.routines, name, d.kind)) {
    if (scan.sites.recording) logDeclaration(scan, name, d.kind, true);
    r.skipCalls = true;
    warnDoubleDeclaration(scan, d, name);
    return;
  }
  r.skipCalls = false;
  addDeclaration(scan.names, scan.routines, name, d.kind);
  if (d.kind == kProgramEntry) {
    const ReadingState& reading = scan.reading;
    r.programs.push_back(
        {scan.routines.routineCount, std::string(withoutTrailingBlanks(reading.currentFileName)),
         reading.form == SourceForm::kFree ? reading.currentLineNumber : reading.statementLine});
  }
  if (scan.sites.recording) logDeclaration(scan, name, d.kind, false);
  r.ownCalls = scan.options.prune && scan.reading.form != SourceForm::kColumnsOnly;
  r.ownReferences =
      r.ownCalls && d.kind == kFunctionEntry &&
      recursiveWithResult(std::string_view(scan.reading.statement).substr(kTextStart));
  r.ownNameStored = false;
}

// The rest of the tests once the statement may be a declaration: SUBROUTINE and PROGRAM when
// column 7 holds their first letter, then FUNCTION when its keyword begins by column 24.
[[gnu::noinline]] bool recognizeCandidate(const Scan& scan, std::string_view text, std::size_t p) {
  if (holdsAt(text, kTextStart, kSubroutine.keyword)) {
    declare(scan, kSubroutine, routineName(scan, text, kSubroutine));
    return true;
  }
  if (holdsAt(text, kTextStart, kProgram.keyword)) {
    declare(scan, kProgram, routineName(scan, text, kProgram));
    return true;
  }

  p = functionKeyword(text, p);
  if (p == npos) return false;
  const std::size_t first = skipBlanks(text, p + kFunction.keyword.size());
  if (first >= text.size())
    reportStatementError(scan.console, scan.reading, "NAME NOT FOUND", scan.reading.statement);
  // A "(" right after the keyword and its blanks names nothing, as in an array FUNCTION(5).
  if (text[first] == '(') return false;
  declare(scan, kFunction, text.substr(first, nameEnd(text, first) - first));
  return true;
}

// Most statements are passed over on column 7 and on where "FUNCTION " begins (p, or npos).
inline bool recognizeDeclarationAt(const Scan& scan, const std::string& statement, std::size_t p) {
  static_assert(kSubroutine.keyword[0] == 'S' && kProgram.keyword[0] == 'P');
  if (p == npos && !mayBeginRoutineDeclaration(statement)) return false;
  return recognizeCandidate(scan, statement, p);
}

}  // namespace

void declareRoutine(const Scan& scan, EntryKind kind, std::string_view name) {
  declare(scan,
          kind == kProgramEntry    ? kProgram
          : kind == kFunctionEntry ? kFunction
                                   : kSubroutine,
          name);
}

DeclarationHead fixedFormDeclarationHead(const Scan& scan) {
  const std::string& statement = unprefixedView(scan);
  const std::string_view text = statement;
  if (holdsAt(text, kTextStart, kSubroutine.keyword)) return {true, kSubroutineEntry, {}};
  if (holdsAt(text, kTextStart, kProgram.keyword)) return {true, kProgramEntry, {}};
  const std::size_t p = functionKeyword(text, findEarlyFunctionKeyword(statement));
  if (p == npos) return {};
  const std::size_t first = skipBlanks(text, p + kFunction.keyword.size());
  // No name, or "(" right after the keyword: no declaration (the scanning pass reports the
  // first).
  if (first >= text.size() || text[first] == '(') return {};
  return {true, kFunctionEntry, text.substr(first, nameEnd(text, first) - first)};
}

void declareEntry(const Scan& scan, std::string_view name) {
  if (!hasCurrentRoutine(scan.routines) || scan.recognition.skipCalls) return;
  const std::int32_t kind =
      scan.names.kinds[at(scan.routines.decl[at(scan.routines.routineCount)])];
  if (kind == kProgramEntry) return;
  const DeclarationKind& d = kind == kFunctionEntry ? kFunction : kSubroutine;
  if (findDeclaration(scan.names, scan.routines, name, d.kind)) {
    warnDoubleDeclaration(scan, d, name);  // the routine itself goes on
    return;
  }
  addEntryPoint(scan.names, scan.routines, name, d.kind);
  if (scan.sites.recording) logEntry(scan, name, d.kind);
}

bool recognizeDeclaration(const Scan& scan) {
  const std::string& statement = declarationView(scan);
  return recognizeDeclarationAt(scan, statement, findEarlyFunctionKeyword(statement));
}

bool recognizeDeclaration(const Scan& scan, const StatementMarks& marks) {
  return recognizeDeclarationAt(scan, scan.reading.statement, marks.functionKeyword);
}

}  // namespace callmap
