// Call and function-reference recognition for a statement that declares nothing.
//
// At most one CALL: the first "CALL " of the statement, unless it lies inside a character
// constant; the name begins with a capital letter and runs to the next blank or "(". With -F,
// each known FUNCTION whose first occurrence in the statement is followed by "(" (blanks
// allowed) and not preceded by a capital letter. Each name is stored once per routine: the CALL
// entry first, then the function references in the order of the FunctionNameList.
#include <string_view>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/free_form_text.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/source_form.h"
#include "scanner/statement_columns.h"
#include "scanner/statement_error.h"
#include "scanner/statement_scan.h"

namespace callmap {
namespace {

constexpr std::string_view kCallKeyword = "CALL ";

// Whether the CALL beginning in column `i` stands inside a character constant. Pairs of
// delimiters are taken from column 7 on, one after the other: apostrophes, and with
// --fixed-form double quotes too, each pair closed by its own delimiter.
bool insideConstant(const StatementColumns& s, std::size_t i, bool doubleQuotes) {
  const std::string_view text = s.text;
  std::size_t open = kTextColumn - 1;
  for (;;) {
    while (open < text.size() && text[open] != '\'' && !(doubleQuotes && text[open] == '"')) ++open;
    if (open >= text.size()) return false;
    const std::size_t close = text.find(text[open], open + 1);
    if (close == std::string_view::npos) return false;
    // As columns: open + 1 and close + 1.
    if (open + 1 < i && close + 1 > i + 3) return true;
    open = close + 1;
  }
}

[[gnu::noinline]] void recognizeCall(RunContext& ctx, const StatementColumns& s, std::size_t i) {
  if (i == 0 || insideConstant(s, i, ctx.reading.form == SourceForm::kFixed)) return;
  const std::size_t first = s.skipBlanks(i + kCallKeyword.size());
  if (first > s.length()) reportStatementError(ctx, "NAME NOT FOUND", ctx.reading.statement);
  if (!isCapitalLetter(s.at(first))) return;
  storeReference(ctx, s.columns(first, s.nameEnd(first)), kCallEntry, first);
}

// Each name is judged at its first occurrence only; the search yields those occurrences for
// all names at once, in list order, and skips the names that do not occur. Only the columns
// that can hold a reference are searched: a reference ends, before blanks and a "(", in a byte
// that ends a name; a name (which holds no blank and no "(") whose first occurrence does not
// end within them is no reference, found or not.
[[gnu::noinline]] void recognizeFunctionReferences(RunContext& ctx, const StatementColumns& s,
                                                   std::size_t referencePrefix) {
  FunctionNameList& functions = ctx.functions;
  FunctionSearch& search = functions.search;
  const bool fixedForm = ctx.reading.form == SourceForm::kFixed;
  findFunctionNames(search, functions.functionTexts, s.text.substr(0, referencePrefix));
  for (const std::int32_t f : search.found) {
    const auto n = static_cast<std::size_t>(f);
    const std::size_t j = static_cast<std::size_t>(search.firstColumn[n]);
    if (j <= 1 || isCapitalLetter(s.at(j - 1))) continue;
    // By the fixed-form rules a name is a whole word: D_WORK_DLANSY( names no DLANSY.
    if (fixedForm && isNameCharacter(s.at(j - 1))) continue;
    const std::size_t next = s.skipBlanks(j + functions.functionTexts[n].size());
    if (next > s.length() || s.at(next) != '(') continue;
    storeReference(ctx, functions.functionNames[n], kFunctionReferenceEntry, j);
  }
}

}  // namespace

void storeReference(RunContext& ctx, std::string_view name, EntryKind kind, std::size_t column) {
  if (!ctx.options.unlimited) name = name.substr(0, kNameWidth);
  if (ctx.sites.recording) [[unlikely]] {
    logCall(ctx, name, kind, column);
    // The log keeps a refused routine's calls; the NameList, and so the chart, does not.
    if (ctx.recognition.skipCalls) return;
  }
  if (!hasCurrentRoutine(ctx.routines)) return;
  if (inCurrentBlock(ctx, name)) {
    // The block holds the routine's own name from its declaration on: a call of itself is
    // stored only where RecognitionState allows it, and once.
    RecognitionState& r = ctx.recognition;
    if (!(kind == kCallEntry ? r.ownCalls : r.ownReferences) || r.ownNameStored ||
        !isCurrentRoutineName(ctx, name)) {
      return;
    }
    r.ownNameStored = true;
  }
  addReference(ctx, name, kind);
}

void recognizeReferences(RunContext& ctx) {
  if (passesOverReferences(ctx.recognition, ctx.sites)) return;
  // One pass finds the first "CALL " and, with -F, how far references can reach.
  const bool functions = ctx.options.includeFunctions;
  recognizeReferences(ctx,
                      markReferences(ctx.reading.statement,
                                     functions ? &ctx.functions.search.nameEndBytes : nullptr));
}

void recognizeReferences(RunContext& ctx, const StatementMarks& marks) {
  if (passesOverReferences(ctx.recognition, ctx.sites)) return;
  const StatementColumns s{ctx.reading.statement};
  if (marks.callColumn != 0) recognizeCall(ctx, s, marks.callColumn);
  if (marks.referencePrefix != 0) recognizeFunctionReferences(ctx, s, marks.referencePrefix);
}

}  // namespace callmap
