// Reading a free-form statement's text (in capitals, from column 7; positions count from 0):
// names, blanks, parentheses and character constants.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace callmap {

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

inline bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

inline bool isDelimiter(char c) {
  return c == '\'' || c == '"';
}

// The first position from `i` on that holds no blank, or text.size().
inline std::size_t skipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The run of name characters (letters, digits, "_") that begins at `i`; empty when none.
inline std::string_view wordAt(std::string_view text, std::size_t i) {
  if (i >= text.size()) return {};
  std::size_t end = i;
  while (end < text.size() && isNameCharacter(text[end])) ++end;
  return std::string_view(text.data() + i, end - i);
}

// The word the text begins with, wordAt(text, 0), from `leading`, a count of name characters
// the text is known to begin with (the reader's firstWordLength): it is the word whenever the
// character after them is none.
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

// The position past the end of the character constant that opens at `i`, or text.size().
inline std::size_t constantEnd(std::string_view text, std::size_t i) {
  const char delimiter = text[i];
  for (++i; i < text.size(); ++i) {
    if (text[i] != delimiter) continue;
    if (i + 1 < text.size() && text[i + 1] == delimiter) {
      ++i;  // a doubled delimiter stands for itself
      continue;
    }
    return i + 1;
  }
  return text.size();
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
  return std::string_view::npos;
}

// Whether position `at` lies inside a character constant (its delimiters included).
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
