// Free-form CALLs and function references.
//
// A CALL statement's text begins with CALL and a blank, after a construct name ("name:") or a
// logical IF's "IF (...)"; the name runs to a blank, "(", "%" or the end. When the procedure
// designator holds a "%" (CALL SELF%LAYERS(N)%FORWARD(X)) the call is type-bound and is stored
// as "%" and the name after the last "%" (%FORWARD).
//
// With -F, a FUNCTION name of the pre-pass is a reference where it stands as a whole word
// outside character constants, followed by "(" (blanks allowed). Every occurrence is judged,
// not only the first: the first one that is a reference counts, and each reference is noted as
// a site for the name resolution. Names are stored as for fixed
// form: the CALL first, then the functions in the order of the FunctionNameList, each name
// once per routine.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/free_form_recognition.h"
#include "scanner/recognition.h"
#include "scanner/scan.h"
#include "scanner/scope_table.h"
#include "scanner/site_log.h"
#include "scanner/source_form.h"
#include "scanner/statement_error.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Whether a reference names the current routine by its plain name where the routine is stored
// under its qualified name (MODULE::NAME): it is the routine's own name, stored as such only
// where a call of itself is (and once), as for a routine stored plain. The site log keeps it.
bool passesOverOwnName(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at) {
  if (inCurrentBlock(scan.names, scan.routines, name) ||
      !isCurrentRoutineName(scan.names, scan.routines, name)) {
    return false;
  }
  RecognitionState& r = scan.recognition;
  if ((kind == kCallEntry ? r.ownCalls : r.ownReferences) && !r.ownNameStored) {
    r.ownNameStored = true;
    return false;
  }
  if (scan.sites.recording) logCall(scan, name, kind, at);
  return true;
}

// Whether the name at `at` follows a "%": a binding, not a routine's own name.
bool afterPercent(std::string_view text, std::size_t at) {
  while (at > 0 && text[at - 1] == ' ') --at;
  return at > 0 && text[at - 1] == '%';
}

// The first position from `i` on that holds a blank, "(" or "%", or text.size().
std::size_t designatorPartEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] != ' ' && text[i] != '(' && text[i] != '%') ++i;
  return i;
}

// The position of the first `c` in the text, or text.size().
std::size_t firstOf(std::string_view text, char c) {
  const void* found = std::memchr(text.data(), c, text.size());
  return found == nullptr ? text.size()
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// Where the CALL keyword would stand: after a logical IF's condition.
std::size_t afterLogicalIf(std::string_view text, std::size_t i) {
  if (!wordIs(text, i, "IF")) return i;
  const std::size_t open = skipBlanks(text, i + 2);
  if (open >= text.size() || text[open] != '(') return npos;
  const std::size_t close = closingParenthesis(text, open);
  return close == npos ? npos : skipBlanks(text, close);
}

}  // namespace

void recognizeFreeFormCall(const Scan& scan, std::string_view text, std::size_t start) {
  const std::size_t call = afterLogicalIf(text, start);
  if (call == npos || !wordIs(text, call, "CALL")) return;
  const std::size_t first = skipBlanks(text, call + 4);
  if (first == text.size()) {
    reportStatementError(scan.console, scan.reading, "NAME NOT FOUND", scan.reading.statement);
  }
  if (first == call + 4 || !isCapitalLetter(text[first])) return;
  std::size_t end = designatorPartEnd(text, first);
  std::string_view name = text.substr(first, end - first);

  // A designator with parts: subscripts and "%" components up to the argument list.
  std::string_view binding;
  std::size_t nameStart = first;  // where the charted name begins: of a binding, the binding's
  for (;;) {
    std::size_t next = skipBlanks(text, end);
    if (next < text.size() && text[next] == '(') {
      const std::size_t close = closingParenthesis(text, next);
      if (close == npos) break;
      next = skipBlanks(text, close);
    }
    if (next >= text.size() || text[next] != '%') break;
    const std::size_t part = skipBlanks(text, next + 1);
    end = designatorPartEnd(text, part);
    binding = text.substr(part, end - part);
    nameStart = part;
    if (binding.empty()) return;
  }
  if (!binding.empty()) {
    std::string& bound = scan.recognition.boundName;
    bound.assign(1, '%');
    bound.append(binding);
    name = bound;
  }
  if (binding.empty() && passesOverOwnName(scan, name, kCallEntry, kTextStart + nameStart)) return;
  if (!scan.recognition.skipCalls) {
    noteCallSite(scan.scopes, text, call, scan.routines.routineCount, name,
                 scan.sites.recording ? static_cast<std::int32_t>(scan.sites.calls.size()) : -1);
  }
  // The text begins at statement position kTextStart.
  storeReference(scan, name, kCallEntry, kTextStart + nameStart);
}

void recognizeFreeFormFunctionReferences(const Scan& scan, std::string_view text) {
  if (!scan.options.includeFunctions) return;
  const FunctionNameList& functions = scan.functions;
  FunctionMatches& matches = scan.recognition.functionMatches;
  // A reference begins a word and is followed by a "(" (blanks allowed), outside constants.
  findFunctionReferenceWords(functions.search, functions.functionTexts, text, matches);
  auto& referred = scan.recognition.referredFunctions;
  referred.clear();
  if (matches.occurrenceNames.empty()) return;
  // No position in front of the first delimiter is inside a constant.
  const std::size_t firstDelimiter = std::min(firstOf(text, '\''), firstOf(text, '"'));
  for (std::size_t k = 0; k < matches.occurrenceNames.size(); ++k) {
    const std::int32_t n = matches.occurrenceNames[k];
    const auto at = static_cast<std::size_t>(matches.occurrenceAt[k]);
    const std::size_t length = functions.functionTexts[static_cast<std::size_t>(n)].size();
    if (at > firstDelimiter && insideConstant(text, at)) continue;
    // Each reference is a site of its own (C%AREA() and S%AREA() may resolve apart); the
    // name is stored once, at its first reference.
    if (!scan.recognition.skipCalls) {
      noteFunctionSite(scan.scopes, text, at, length, scan.routines.routineCount,
                       functions.functionNames[static_cast<std::size_t>(n)], n);
    }
    const auto seen = [n](const auto& r) { return r.first == n; };
    if (std::find_if(referred.begin(), referred.end(), seen) == referred.end()) {
      referred.emplace_back(n, kTextStart + at);
    }
  }
  std::sort(referred.begin(), referred.end());
  for (const auto& [n, at] : referred) {
    const auto f = static_cast<std::size_t>(n);
    if (functionKnownInBlock(scan, f)) continue;  // storing it would change nothing
    const std::string& name = functions.functionNames[f];
    if (!afterPercent(text, at - kTextStart) &&
        passesOverOwnName(scan, withoutTrailingBlanks(name), kFunctionReferenceEntry, at)) {
      continue;
    }
    storeFunctionReference(scan, f, name, at);
  }
}

}  // namespace callmap
