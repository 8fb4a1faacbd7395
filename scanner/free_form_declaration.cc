// Free-form declaration heads. A type is INTEGER, REAL, DOUBLE PRECISION, COMPLEX, DOUBLE
// COMPLEX, LOGICAL or CHARACTER, each with an optional "(...)" or "*" length, or TYPE(...) or
// CLASS(...); prefixes and the type may stand in any order. Keywords are separated by blanks
// where two words meet; after a ")" a blank is not needed.
#include <string_view>

#include "scanner/free_form_recognition.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

constexpr std::string_view kIntrinsicTypes[] = {
    "INTEGER", "REAL", "COMPLEX", "LOGICAL", "CHARACTER", "DOUBLEPRECISION", "DOUBLECOMPLEX"};

struct UnitKeyword {
  std::string_view word;
  EntryKind kind;
};
constexpr UnitKeyword kUnitKeywords[] = {
    {"SUBROUTINE", kSubroutineEntry}, {"FUNCTION", kFunctionEntry}, {"PROGRAM", kProgramEntry}};

template <std::size_t N>
bool isOneOf(std::string_view word, const std::string_view (&words)[N]) {
  for (std::string_view w : words) {
    if (word == w) return true;
  }
  return false;
}

// Past a "(...)" at the first non-blank position from `i`, or npos when none stands there.
std::size_t parenthesized(std::string_view text, std::size_t i) {
  const std::size_t open = skipBlanks(text, i);
  if (open >= text.size() || text[open] != '(') return npos;
  return closingParenthesis(text, open);
}

// Past the type that begins with `word` at `i`, or npos when there is none.
std::size_t typeEnd(std::string_view text, std::size_t i, std::string_view word) {
  std::size_t end = i + word.size();
  if (word == "TYPE" || word == "CLASS") return parenthesized(text, end);
  if (word == "DOUBLE") {
    const std::size_t next = skipBlanks(text, end);
    const std::string_view second = wordAt(text, next);
    if (next == end || (second != "PRECISION" && second != "COMPLEX")) return npos;
    end = next + second.size();
  } else if (!isOneOf(word, kIntrinsicTypes)) {
    return npos;
  }
  // An optional length or kind: "(...)", "*digits" or "*(...)".
  const std::size_t next = skipBlanks(text, end);
  if (next < text.size() && text[next] == '(') return closingParenthesis(text, next);
  if (next < text.size() && text[next] == '*') {
    const std::size_t length = skipBlanks(text, next + 1);
    if (length < text.size() && text[length] == '(') return closingParenthesis(text, length);
    std::size_t digits = length;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return digits > length ? digits : npos;
  }
  return end;
}

// A name at `i`: a letter, then name characters, ended by the text's end, a blank or "(".
std::string_view routineName(std::string_view text, std::size_t i) {
  const std::string_view name = wordAt(text, i);
  if (name.empty() || !isCapitalLetter(name[0])) return {};
  const std::size_t end = i + name.size();
  if (end < text.size() && text[end] != ' ' && text[end] != '(') return {};
  return name;
}

}  // namespace

DeclarationHead declarationHead(std::string_view text) {
  bool typed = false;
  for (std::size_t i = 0;;) {
    const std::string_view word = wordAt(text, i);
    if (word.empty()) return {};
    const std::size_t after = i + word.size();
    for (const UnitKeyword& unit : kUnitKeywords) {
      if (word != unit.word) continue;
      if (!endsOrBlank(text, after)) return {};
      const std::string_view name = routineName(text, skipBlanks(text, after));
      if (name.empty()) return {};
      return {true, unit.kind, name};
    }
    if (isOneOf(word, kDeclarationPrefixes)) {
      if (after >= text.size() || text[after] != ' ') return {};
      i = skipBlanks(text, after);
      continue;
    }
    if (typed) return {};
    const std::size_t end = typeEnd(text, i, word);
    if (end == npos) return {};
    typed = true;
    i = skipBlanks(text, end);
    if (i == end && isNameCharacter(text[end - 1])) return {};  // two words without a blank
  }
}

std::string_view moduleProcedureName(std::string_view text) {
  if (!wordIs(text, 0, "MODULE") || !endsOrBlank(text, 6)) return {};
  const std::size_t keyword = skipBlanks(text, 6);
  if (keyword == 6 || !wordIs(text, keyword, "PROCEDURE")) return {};
  const std::size_t after = keyword + 9;
  if (after >= text.size() || text[after] != ' ') return {};
  return routineName(text, skipBlanks(text, after));
}

}  // namespace callmap
