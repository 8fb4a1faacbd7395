// Plain free-form statements: those whose first words show that the scanning pass without -F
// finds nothing in them, outside interface blocks and derived-type definitions. Most statements
// are plain (assignments, DO, ELSE, END IF, I/O, a block IF), and the reader passes over them
// without copying them into capitals or handing them to recognition.
//
// A statement is not plain when its first word may open or close a scope, declare a routine, a
// type, a USE, PUBLIC, PRIVATE or EXTERNAL, or begin a CALL (CALL, or IF with "CA" in its line).
// After a construct name (a plain word and a ":") the statement that follows is judged by the
// same rules. The words are judged on the statement's first piece, the code of its first line;
// where a word or what follows it runs past that piece, the statement is not plain.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/statement_text.h"

namespace callmap {

namespace free_form_plain_detail {

// The first words that recognition (free_form_recognition.cc) and the scope notes
// (scope_table.cc) look at, besides the words that begin with END: a word added to either
// belongs here too.
constexpr std::string_view kKeptWords[] = {
    "ABSTRACT",  "ASSOCIATE",  "BLOCK",         "BLOCKDATA",
    "CALL",      "CHARACTER",  "CLASS",         "COMPLEX",
    "CONTAINS",  "DOUBLE",     "DOUBLECOMPLEX", "DOUBLEPRECISION",
    "ELEMENTAL", "ENTRY",      "EXTERNAL",      "FUNCTION",
    "IF",        "IMPURE",     "INTEGER",       "INTERFACE",
    "LOGICAL",   "MODULE",     "NON_RECURSIVE", "PRIVATE",
    "PROCEDURE", "PROGRAM",    "PUBLIC",        "PURE",
    "REAL",      "RECURSIVE",  "SELECT",        "SELECTTYPE",
    "SUBMODULE", "SUBROUTINE", "TYPE",          "USE"};

constexpr std::size_t kLongestWord = 15;
constexpr std::size_t shapeOf(char first, std::size_t length) {
  return static_cast<std::size_t>(first - 'A') * (kLongestWord + 1) + length;
}

// Per first letter and length, whether a kept word has them.
inline constexpr auto kKeptShapes = [] {
  std::array<bool, 26 * (kLongestWord + 1)> shapes{};
  for (const std::string_view word : kKeptWords) shapes[shapeOf(word[0], word.size())] = true;
  return shapes;
}();

// Whether the word of `length` characters at the piece's start begins with END, in either
// case: its first three bytes tested at once, as words of E's (ELSE, ERR, EXIT) are common and
// a test a byte at a time is a branch the processor mispredicts.
inline bool beginsWithEnd(std::string_view piece, std::size_t length) {
  if (piece.size() < 3) return false;  // a short piece's bytes past its end are not read
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(piece[i]) & ~0x20u);
  };
  const std::uint32_t first3 = byte(0) | byte(1) << 8 | byte(2) << 16;
  return (length >= 3) & (first3 == ('E' | 'N' << 8 | 'D' << 16));
}

// The tests past the first word's shape: the word of `length` characters is followed by a
// blank at `next`, by the end of the piece, or (isPlainAfterConstructName) by a ":".
bool isPlainWordSlowly(std::string_view piece, std::size_t length, std::size_t next, bool goesOn);
bool isPlainAfterConstructName(std::string_view piece, std::size_t length, std::size_t colon,
                               bool goesOn);

}  // namespace free_form_plain_detail

// `piece` is the first piece of a statement as read, from its first character to one past its
// last non-blank (a closing "&" left out), with at least 16 readable bytes after its start;
// `wordLength` is how many name characters it begins with, at most 16; `goesOn` tells that the
// statement is continued on the next line. Most statements are known plain by the shape of their
// first word, here; the rest is looked at in free_form_plain.cc.
inline bool isPlainFreeFormStatement(std::string_view piece, std::size_t wordLength, bool goesOn) {
  using namespace free_form_plain_detail;
  const std::size_t length = std::min(wordLength, piece.size());
  if (length >= 16 || (length == piece.size() && goesOn)) return false;
  const std::size_t next = skipBlanksAndTabs(piece, length);
  if (next == piece.size()) {
    if (goesOn) return false;
  } else if (piece[next] == ':') {
    return isPlainAfterConstructName(piece, length, next, goesOn);
  }
  if (length == 0) return true;
  const auto capital = [&](std::size_t i) { return static_cast<char>(piece[i] & ~0x20); };
  const char initial = capital(0);
  if (initial < 'A' || initial > 'Z') return true;
  if (!beginsWithEnd(piece, length) && !kKeptShapes[shapeOf(initial, length)]) return true;
  return isPlainWordSlowly(piece, length, next, goesOn);
}

}  // namespace callmap
