// Call and function-reference recognition for a statement that declares nothing.
//
// At most one CALL: the first "CALL " of the statement, unless it lies inside a character
// constant; the name begins with a capital letter and runs to the next blank or "(". With -F,
// each known FUNCTION whose first occurrence in the statement is followed by "(" (blanks
// allowed) and not preceded by a capital letter. Each name is stored once per routine: the CALL
// entry first, then the function references in the order of the FunctionNameList.
#include <array>
#include <string_view>

#include "base/text_field.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/scan.h"
#include "scanner/source_form.h"
#include "scanner/statement_error.h"
#include "scanner/statement_scan.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Whether the CALL at `at` stands inside a character constant. Pairs of delimiters are taken
// from the text's start on, one after the other: apostrophes, and with --fixed-form double
// quotes too, each pair closed by the next of its own delimiter (so a doubled delimiter closes
// one pair and opens the next, and a delimiter left open encloses nothing). CALL stands inside
// when a pair encloses its four letters; a pair that opens after its "C" encloses nothing of
// it, nor does any later one, so the text after it is not looked at.
bool callInsidePair(std::string_view text, std::size_t at, bool doubleQuotes) {
  std::size_t open = kTextStart;
  for (;;) {
    while (open < at && text[open] != '\'' && !(doubleQuotes && text[open] == '"')) ++open;
    if (open >= at) return false;
    const std::size_t close = text.find(text[open], open + 1);
    if (close == npos) return false;
    if (open < at && close > at + 3) return true;
    open = close + 1;
  }
}

[[gnu::noinline]] void recognizeCall(const Scan& scan, std::string_view text, std::size_t at) {
  if (callInsidePair(text, at, scan.reading.form == SourceForm::kFixed)) return;
  const std::size_t first = skipBlanks(text, at + kCallKeyword.size());
  if (first >= text.size())
    reportStatementError(scan.console, scan.reading, "NAME NOT FOUND", scan.reading.statement);
  if (!isCapitalLetter(text[first])) return;
  storeReference(scan, text.substr(first, nameEnd(text, first) - first), kCallEntry, first);
}

// Whether a name's occurrence at `at` can be a reference: it stands as a name, not as the tail
// of a longer one (the "(" after it the caller has seen).
inline bool standsAsName(std::string_view text, std::size_t at, bool fixedForm) {
  if (at == 0 || isCapitalLetter(text[at - 1])) return false;
  // By the fixed-form rules a name is a whole word: D_WORK_DLANSY( names no DLANSY.
  return !(fixedForm && isNameCharacter(text[at - 1]));
}

// Each name is judged at its first occurrence only. Only the positions that can hold a
// reference are searched: a reference ends, before blanks and a "(", in a byte that ends a
// name; a name (which holds no blank and no "(") whose first occurrence does not end within
// them is no reference, found or not. Here the search yields those occurrences for all names at
// once, in list order, and skips the names that do not occur.
[[gnu::noinline]] void searchFunctionReferences(const Scan& scan, std::string_view text,
                                                std::size_t referencePrefix) {
  const FunctionNameList& functions = scan.functions;
  FunctionMatches& matches = scan.recognition.functionMatches;
  const bool fixedForm = scan.reading.form == SourceForm::kFixed;
  findFunctionNames(functions.search, functions.functionTexts, text.substr(0, referencePrefix),
                    matches);
  for (const std::int32_t f : matches.found) {
    const auto n = static_cast<std::size_t>(f);
    const auto at = static_cast<std::size_t>(matches.firstAt[n]);
    if (!standsAsName(text, at, fixedForm)) continue;
    const std::size_t next = skipBlanks(text, at + functions.functionTexts[n].size());
    if (next >= text.size() || text[next] != '(') continue;
    // The name as the statement holds it, which storeReference cuts as it cuts every name: the
    // same as the list's blank-filled name without its blanks, which it need not trim.
    storeReference(scan, functions.functionTexts[n], kFunctionReferenceEntry, at);
  }
}

// The same from the statement pass's candidates, the names that end before blanks and a "(":
// one of them is a reference where it is its name's first occurrence (no occurrence begins
// before it) and stands as a name. They are stored in list order, as the search would.
[[gnu::noinline]] void recognizeFunctionReferences(const Scan& scan, std::string_view text,
                                                   const StatementMarks& marks) {
  if (!marks.candidatesComplete) {
    searchFunctionReferences(scan, text, marks.referencePrefix);
    return;
  }
  const std::vector<std::string>& names = scan.functions.functionTexts;
  const bool fixedForm = scan.reading.form == SourceForm::kFixed;
  std::array<FunctionCandidate, kFunctionCandidateRoom> references;
  std::size_t count = 0;
  for (std::size_t c = 0; c < marks.candidateCount; ++c) {
    const FunctionCandidate candidate = marks.candidates[c];
    // A name the routine's block holds would change nothing stored again: whether this is its
    // first occurrence need not be known.
    if (functionKnownInBlock(scan, static_cast<std::size_t>(candidate.name))) continue;
    const auto at = static_cast<std::size_t>(candidate.at);
    const std::string& name = names[static_cast<std::size_t>(candidate.name)];
    if (!standsAsName(text, at, fixedForm)) continue;
    if (text.substr(0, at + name.size() - 1).find(name) != npos) continue;
    // Kept in list order; a name has one first occurrence, so it comes once.
    std::size_t k = count++;
    for (; k > 0 && references[k - 1].name > candidate.name; --k) references[k] = references[k - 1];
    references[k] = candidate;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const auto n = static_cast<std::size_t>(references[k].name);
    storeFunctionReference(scan, n, names[n], static_cast<std::size_t>(references[k].at));
  }
}

}  // namespace

bool functionKnownInBlock(const Scan& scan, std::size_t n) {
  const std::vector<std::int32_t>& inBlock = scan.recognition.functionInBlock;
  return n < inBlock.size() && inBlock[n] == scan.routines.routineCount && !scan.sites.recording;
}

void storeFunctionReference(const Scan& scan, std::size_t n, std::string_view name,
                            std::size_t at) {
  storeReference(scan, name, kFunctionReferenceEntry, at);
  std::vector<std::int32_t>& inBlock = scan.recognition.functionInBlock;
  if (inBlock.size() != scan.functions.functionTexts.size()) {
    inBlock.assign(scan.functions.functionTexts.size(), 0);
  }
  const std::string_view stored = scan.options.unlimited ? name : name.substr(0, kNameWidth);
  if (inCurrentBlock(scan.names, scan.routines, stored) &&
      !isCurrentRoutineName(scan.names, scan.routines, stored)) {
    inBlock[n] = scan.routines.routineCount;
  }
}

void storeReference(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at) {
  if (!scan.options.unlimited) name = name.substr(0, kNameWidth);
  if (scan.sites.recording) [[unlikely]] {
    logCall(scan, name, kind, at);
    // A refused declaration's calls are logged, not stored.
    if (scan.recognition.skipCalls) return;
  }
  if (!hasCurrentRoutine(scan.routines)) return;
  if (inCurrentBlock(scan.names, scan.routines, name)) {
    // The block holds the routine's own name from its declaration on: a call of itself is
    // stored only where RecognitionState allows it, and once. The name must be the declared
    // one whole: a head such as A::B holds B only from an earlier call of it, stored already.
    RecognitionState& r = scan.recognition;
    if (!(kind == kCallEntry ? r.ownCalls : r.ownReferences) || r.ownNameStored ||
        !isCurrentDeclaredName(scan.names, scan.routines, name)) {
      return;
    }
    r.ownNameStored = true;
  }
  addReference(scan.names, scan.routines, name, kind);
}

void recognizeReferences(const Scan& scan) {
  if (passesOverReferences(scan.recognition, scan.sites)) return;
  // One pass finds the first "CALL " and, with -F, how far references can reach.
  recognizeReferences(scan, markReferences(scan.reading.statement, functionSearchOf(scan)));
}

void recognizeReferences(const Scan& scan, const StatementMarks& marks) {
  if (passesOverReferences(scan.recognition, scan.sites)) return;
  const std::string_view text = scan.reading.statement;
  if (marks.call != npos) recognizeCall(scan, text, marks.call);
  if (marks.referencePrefix != 0) recognizeFunctionReferences(scan, text, marks);
}

}  // namespace callmap
