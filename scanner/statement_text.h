// The text layer under both reading forms: the tests on names, blanks, keywords, parentheses and
// character constants that recognition and the readers apply to a line or a statement. Every
// position counts from 0, in the line as read or in the statement in its normal form (columns 1
// to 6, then the text from position kTextStart, in capitals); past the end of a statement every
// position counts as a blank.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/text_field.h"
#include "scanner/source_form.h"

namespace callmap {

// The position of column 7, where a statement's text begins in the normal form of both forms.
constexpr std::size_t kTextStart = kTextColumn - 1;

// The keywords looked for, with the blank that ends them.
constexpr std::string_view kCallKeyword = "CALL ";
constexpr std::string_view kFunctionKeyword = "FUNCTION ";

// The words that may stand in front of a declaration, each followed by a blank; both forms pass
// over them (the fixed form with --fixed-form only).
constexpr std::string_view kDeclarationPrefixes[] = {"RECURSIVE", "PURE",          "IMPURE",
                                                     "ELEMENTAL", "NON_RECURSIVE", "MODULE"};

constexpr std::size_t npos = std::string_view::npos;

// Letters (capitals), digits and "_", by byte.
inline constexpr std::array<bool, 256> kNameCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  table['_'] = true;
  return table;
}();

inline bool isNameCharacter(char c) {
  return kNameCharacters[static_cast<unsigned char>(c)];
}

inline bool isDelimiter(char c) {
  return c == '\'' || c == '"';
}

// A free-form line counts a tab as a blank; a statement holds no tab by then.
inline bool isBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// The byte at `i`, or a blank past the end.
inline char charOrBlank(std::string_view text, std::size_t i) {
  return i < text.size() ? text[i] : ' ';
}

// The first position from `i` on that holds no blank, or text.size().
inline std::size_t skipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The same with tabs counting as blanks.
inline std::size_t skipBlanksAndTabs(std::string_view text, std::size_t i) {
  while (i < text.size() && isBlankOrTab(text[i])) ++i;
  return i;
}

// One past the last position that holds no blank nor tab, or 0.
inline std::size_t endOfText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isBlankOrTab(text[end - 1])) --end;
  return end;
}

// The first position from `i` on that holds a blank or "(", or text.size(): where a name of a
// fixed-form statement ends.
inline std::size_t nameEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] != ' ' && text[i] != '(') ++i;
  return i;
}

// Whether positions i.. hold `word`, positions past the end counting as blanks.
inline bool holdsAt(std::string_view text, std::size_t i, std::string_view word) {
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (charOrBlank(text, i + k) != word[k]) return false;
  }
  return true;
}

// The run of name characters (letters, digits, "_") that begins at `i`; empty when none.
inline std::string_view wordAt(std::string_view text, std::size_t i) {
  if (i >= text.size()) return {};
  std::size_t end = i;
  while (end < text.size() && isNameCharacter(text[end])) ++end;
  return std::string_view(text.data() + i, end - i);
}

// The word the text begins with, wordAt(text, 0), from `leading`, a count of name characters
// the text is known to begin with (the free-form reader's firstWordLength): it is the word
// whenever the character after them is none.
inline std::string_view firstWord(std::string_view text, std::size_t leading) {
  if (leading <= text.size() && (leading == text.size() || !isNameCharacter(text[leading]))) {
    return text.substr(0, leading);
  }
  return wordAt(text, 0);
}

// Whether `word` stands at `i` as a whole word.
inline bool wordIs(std::string_view text, std::size_t i, std::string_view word) {
  return wordAt(text, i) == word;
}

// Whether position i is the end of the text or holds a blank.
inline bool endsOrBlank(std::string_view text, std::size_t i) {
  return i >= text.size() || text[i] == ' ';
}

// The position past the `delimiter` that closes a character constant whose text goes on at `i`
// (a doubled delimiter standing for itself), or npos when the text ends inside it.
inline std::size_t constantClose(std::string_view text, std::size_t i, char delimiter) {
  for (;;) {
    const void* close = std::memchr(text.data() + i, delimiter, text.size() - i);
    if (close == nullptr) return npos;
    i = static_cast<std::size_t>(static_cast<const char*>(close) - text.data()) + 1;
    if (i == text.size() || text[i] != delimiter) return i;
    ++i;
  }
}

// The position past the character constant that opens at `i`, or text.size() when it is not
// closed.
inline std::size_t constantEnd(std::string_view text, std::size_t i) {
  const std::size_t close = constantClose(text, i + 1, text[i]);
  return close == npos ? text.size() : close;
}

// The position past the ")" that closes the "(" at `open`, or npos when none does. Parentheses
// inside character constants do not count.
inline std::size_t closingParenthesis(std::string_view text, std::size_t open) {
  std::size_t depth = 0;
  for (std::size_t i = open; i < text.size();) {
    const char c = text[i];
    if (isDelimiter(c)) {
      i = constantEnd(text, i);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i + 1;
    ++i;
  }
  return npos;
}

// Whether position `at` lies inside a character constant: after its opening delimiter, up to
// and with its closing one.
inline bool insideConstant(std::string_view text, std::size_t at) {
  for (std::size_t i = 0; i < at;) {
    if (!isDelimiter(text[i])) {
      ++i;
      continue;
    }
    const std::size_t end = constantEnd(text, i);
    if (at < end) return true;
    i = end;
  }
  return false;
}

}  // namespace callmap
