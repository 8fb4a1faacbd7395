#include "scanner/free_form_plain.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "scanner/byte_blocks.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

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

// Per first letter and length (up to 15), the kept words of that shape (at most two), by their
// place in kKeptWords plus one.
constexpr std::size_t kLongestWord = 15;
constexpr std::size_t shapeOf(char first, std::size_t length) {
  return static_cast<std::size_t>(first - 'A') * (kLongestWord + 1) + length;
}
constexpr auto kShapes = [] {
  std::array<std::array<std::uint8_t, 2>, 26 * (kLongestWord + 1)> shapes{};
  for (std::size_t k = 0; k < std::size(kKeptWords); ++k) {
    const std::string_view word = kKeptWords[k];
    if (word.size() > kLongestWord) throw "a kept word is too long";
    auto& slot = shapes[shapeOf(word[0], word.size())];
    if (slot[1] != 0) throw "three kept words share a shape";
    slot[slot[0] == 0 ? 0 : 1] = static_cast<std::uint8_t>(k + 1);
  }
  return shapes;
}();

bool isKeptWord(std::string_view word) {
  if (word.empty() || word.size() > kLongestWord || word[0] < 'A' || word[0] > 'Z') return false;
  for (const std::uint8_t k : kShapes[shapeOf(word[0], word.size())]) {
    if (k != 0 && kKeptWords[k - 1] == word) return true;
  }
  return false;
}

// The word of `length` name characters at p, in capitals, in `buffer`.
std::string_view capitalWord(const char* p, std::size_t length, char (&buffer)[16]) {
  store16(buffer, capitals16(load16(p)));
  return std::string_view(buffer, length);
}

// How many name characters the piece holds from `i` on, and whether the word they make ends
// there: a character that is none follows it, or the statement ends with the piece.
struct PieceWord {
  std::size_t length;
  bool whole;
};
PieceWord wordIn(std::string_view piece, std::size_t i, std::size_t known, bool goesOn) {
  const std::size_t length = std::min(known, piece.size() - i);
  return {length, length < 16 && (i + length < piece.size() || !goesOn)};
}

// Whether the bytes of the piece hold "CA" in either case.
bool holdsCa(std::string_view piece) {
  for (std::size_t i = 0; i + 1 < piece.size(); i += 16) {
    unsigned pairs = foldedPairMask16(piece.data() + i, 'C', 'A');
    if (piece.size() - 1 - i < 16) pairs &= (1u << (piece.size() - 1 - i)) - 1;
    if (pairs != 0) return true;
  }
  return false;
}

}  // namespace

bool isPlainFreeFormStatement(std::string_view piece, std::size_t wordLength, bool goesOn) {
  const PieceWord first = wordIn(piece, 0, wordLength, goesOn);
  if (!first.whole) return false;
  const std::size_t next = skipBlanksAndTabs(piece, first.length);
  if (next == piece.size() ? goesOn : piece[next] == ':') return false;
  char buffer[16];
  const std::string_view word = capitalWord(piece.data(), first.length, buffer);
  if (word == "IF") return !goesOn && !holdsCa(piece);
  if (word == "ENDIF" || word == "ENDDO") return true;
  if (word == "END") {
    // END IF and END DO, with or without a construct name.
    if (next == first.length) return false;
    const PieceWord second = wordIn(piece, next, leadingNameLength(piece.data() + next), goesOn);
    if (!second.whole) return false;
    char secondBuffer[16];
    const std::string_view ended = capitalWord(piece.data() + next, second.length, secondBuffer);
    return ended == "IF" || ended == "DO";
  }
  if (word.starts_with("END")) return false;
  return !isKeptWord(word);
}

}  // namespace callmap
