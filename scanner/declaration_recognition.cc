// Declaration recognition: PROGRAM, SUBROUTINE and FUNCTION statements open a routine.
//
// The tests run in this order and the first that applies decides:
//   SUBROUTINE  columns 7-17 hold "SUBROUTINE "; the name within columns 18-37
//   PROGRAM     columns 7-14 hold "PROGRAM ";    the name within columns 15-34
//   FUNCTION    "FUNCTION " begins in columns 1-24 and a "(" stands in the statement; after
//               column 7 a type word must begin the text in column 7; the name has any length
#include <string_view>

#include "base/line_writer.h"
#include "driver/run_context.h"
#include "scanner/fixed_form.h"
#include "scanner/free_form_text.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/source_form.h"
#include "scanner/statement_columns.h"
#include "scanner/statement_error.h"
#include "scanner/statement_scan.h"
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
// all lie within the 20 columns after the keyword, which ends in column `keywordEnd`.
std::string_view windowName(RunContext& ctx, const StatementColumns& s, std::size_t keywordEnd) {
  const std::size_t windowEnd = keywordEnd + kNameWindow;
  std::size_t column = keywordEnd + 1;
  while (column <= windowEnd && s.at(column) == ' ') ++column;
  if (column > windowEnd) reportStatementError(ctx, "NAME TOO LONG", ctx.reading.statement);
  const std::size_t first = column++;
  while (column <= windowEnd && s.at(column) != ' ' && s.at(column) != '(') ++column;
  if (column > windowEnd) reportStatementError(ctx, "NAME TOO LONG", ctx.reading.statement);
  return s.columns(first, column);
}

// A name of any length: its first character whatever it is, then up to a blank or "(".
std::string_view freeName(RunContext& ctx, const StatementColumns& s, std::size_t keywordEnd) {
  const std::size_t first = s.skipBlanks(keywordEnd + 1);
  if (first > s.length()) reportStatementError(ctx, "NAME TOO LONG", ctx.reading.statement);
  return s.columns(first, s.nameEnd(first + 1));
}

std::string_view routineName(RunContext& ctx, const StatementColumns& s, const DeclarationKind& d) {
  const std::size_t keywordEnd = kTextColumn + d.keyword.size() - 1;
  return ctx.reading.form == SourceForm::kFixed ? freeName(ctx, s, keywordEnd)
                                                : windowName(ctx, s, keywordEnd);
}

// The statement the declaration tests see: with --fixed-form, without declaration prefixes,
// as if the rest began in column 7.
[[gnu::noinline]] const std::string& unprefixedView(RunContext& ctx) {
  const std::string& statement = ctx.reading.statement;
  if (statement.size() <= kTextColumn - 1) return statement;
  const std::size_t prefix =
      declarationPrefixLength(std::string_view(statement).substr(kTextColumn - 1));
  if (prefix == 0) return statement;
  std::string& view = ctx.recognition.unprefixed;
  view.assign(statement, 0, kTextColumn - 1);
  view.append(statement, kTextColumn - 1 + prefix);
  return view;
}

const std::string& declarationView(RunContext& ctx) {
  return ctx.reading.form == SourceForm::kFixed ? unprefixedView(ctx) : ctx.reading.statement;
}

// The column of the FUNCTION keyword when the statement is a FUNCTION declaration, else 0.
// `p` is the column of the first "FUNCTION " when it begins by column 24 (else 0): only that
// occurrence counts.
std::size_t functionKeyword(const StatementColumns& s, std::size_t p) {
  if (p == 0 || s.find("(") == 0) return 0;
  if (p > kTextColumn) {
    bool typed = false;
    for (std::string_view typeWord : kTypeNameTable) {
      if (s.find(typeWord) == kTextColumn) {
        typed = true;
        break;
      }
    }
    if (!typed) return 0;
  }
  return p;
}

void warnDoubleDeclaration(RunContext& ctx, const DeclarationKind& d, std::string_view name) {
  writeFree(ctx.console, {d.warning});
  writeFree(ctx.console, {"First declaration is used!"});
  writeFree(ctx.console, {d.namePrefix, name});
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
void declare(RunContext& ctx, const DeclarationKind& d, std::string_view name) {
  RecognitionState& r = ctx.recognition;
  if (findDeclaration(ctx, name, d.kind)) {
    if (ctx.sites.recording) logDeclaration(ctx, name, d.kind, true);
    r.skipCalls = true;
    warnDoubleDeclaration(ctx, d, name);
    return;
  }
  r.skipCalls = false;
  addDeclaration(ctx, name, d.kind);
  if (ctx.sites.recording) logDeclaration(ctx, name, d.kind, false);
  r.ownCalls = ctx.options.prune && ctx.reading.form != SourceForm::kHistorical;
  r.ownReferences =
      r.ownCalls && d.kind == kFunctionEntry &&
      recursiveWithResult(std::string_view(ctx.reading.statement).substr(kTextColumn - 1));
  r.ownNameStored = false;
}

// The rest of the tests once the statement may be a declaration: SUBROUTINE and PROGRAM when
// column 7 holds their first letter, then FUNCTION when its keyword begins by column 24.
[[gnu::noinline]] bool recognizeCandidate(RunContext& ctx, const std::string& statement,
                                          std::size_t p) {
  const StatementColumns s{statement};
  if (s.holdsAt(kTextColumn, kSubroutine.keyword)) {
    declare(ctx, kSubroutine, routineName(ctx, s, kSubroutine));
    return true;
  }
  if (s.holdsAt(kTextColumn, kProgram.keyword)) {
    declare(ctx, kProgram, routineName(ctx, s, kProgram));
    return true;
  }

  p = functionKeyword(s, p);
  if (p == 0) return false;
  const std::size_t first = s.skipBlanks(p + kFunction.keyword.size());
  if (first > s.length()) reportStatementError(ctx, "NAME NOT FOUND", ctx.reading.statement);
  // A "(" right after the keyword and its blanks names nothing, as in an array FUNCTION(5).
  if (s.at(first) == '(') return false;
  declare(ctx, kFunction, s.columns(first, s.nameEnd(first)));
  return true;
}

// Most statements are passed over on column 7 and on where "FUNCTION " begins (p, or 0).
inline bool recognizeDeclarationAt(RunContext& ctx, const std::string& statement, std::size_t p) {
  static_assert(kSubroutine.keyword[0] == 'S' && kProgram.keyword[0] == 'P');
  if (p == 0 && !mayBeginRoutineDeclaration(statement)) return false;
  return recognizeCandidate(ctx, statement, p);
}

}  // namespace

void declareRoutine(RunContext& ctx, EntryKind kind, std::string_view name) {
  declare(ctx,
          kind == kProgramEntry    ? kProgram
          : kind == kFunctionEntry ? kFunction
                                   : kSubroutine,
          name);
}

DeclarationHead fixedFormDeclarationHead(RunContext& ctx) {
  const std::string& statement = unprefixedView(ctx);
  const StatementColumns s{statement};
  if (s.holdsAt(kTextColumn, kSubroutine.keyword)) return {true, kSubroutineEntry, {}};
  if (s.holdsAt(kTextColumn, kProgram.keyword)) return {true, kProgramEntry, {}};
  const std::size_t p = functionKeyword(s, findEarlyFunctionKeyword(statement));
  if (p == 0) return {};
  const std::size_t first = s.skipBlanks(p + kFunction.keyword.size());
  // No name, or "(" right after the keyword: no declaration (the scanning pass reports the
  // first).
  if (first > s.length() || s.at(first) == '(') return {};
  return {true, kFunctionEntry, s.columns(first, s.nameEnd(first))};
}

void declareEntry(RunContext& ctx, std::string_view name) {
  if (!hasCurrentRoutine(ctx.routines) || ctx.recognition.skipCalls) return;
  const std::int32_t kind = ctx.names.kinds[at(ctx.routines.decl[at(ctx.routines.routineCount)])];
  if (kind == kProgramEntry) return;
  const DeclarationKind& d = kind == kFunctionEntry ? kFunction : kSubroutine;
  if (findDeclaration(ctx, name, d.kind)) {
    warnDoubleDeclaration(ctx, d, name);  // the routine itself goes on
    return;
  }
  addEntryPoint(ctx, name, d.kind);
}

bool recognizeDeclaration(RunContext& ctx) {
  const std::string& statement = declarationView(ctx);
  return recognizeDeclarationAt(ctx, statement, findEarlyFunctionKeyword(statement));
}

bool recognizeDeclaration(RunContext& ctx, const StatementMarks& marks) {
  return recognizeDeclarationAt(ctx, ctx.reading.statement, marks.functionKeyword);
}

}  // namespace callmap
