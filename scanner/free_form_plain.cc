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

using free_form_plain_detail::kKeptWords;
using free_form_plain_detail::kLongestWord;
using free_form_plain_detail::shapeOf;

// A word as sixteen bytes: its capitals, then zeros.
using WordKey = std::array<char, 16>;

constexpr WordKey keyOf(std::string_view word) {
  WordKey key{};
  for (std::size_t k = 0; k < word.size(); ++k) key[k] = word[k];
  return key;
}

// The word of `length` (below 16) name characters at p: sixteen bytes may be read there.
WordKey keyAt(const char* p, std::size_t length) {
  // 16 bytes of 0xFF, then 16 of 0: the 16 from 16 - length on keep the first `length`.
  static constexpr char kFirstBytes[32] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1};
  WordKey key;
  store16(key.data(), and16(capitals16(load16(p)), load16(kFirstBytes + 16 - length)));
  return key;
}

// Per first letter and length (up to 15), the kept words of that shape (at most two).
struct Shape {
  std::uint8_t count = 0;
  WordKey words[2]{};
};
constexpr auto kShapes = [] {
  std::array<Shape, 26 * (kLongestWord + 1)> shapes{};
  for (const std::string_view word : kKeptWords) {
    if (word.size() > kLongestWord) throw "a kept word is too long";
    Shape& shape = shapes[shapeOf(word[0], word.size())];
    if (shape.count == 2) throw "three kept words share a shape";
    shape.words[shape.count++] = keyOf(word);
  }
  return shapes;
}();

bool is(const WordKey& word, const WordKey& other) {
  return loadWord(word.data()) == loadWord(other.data()) &&
         loadWord(word.data() + 8) == loadWord(other.data() + 8);
}

bool isKeptWord(const WordKey& word, std::size_t length) {
  if (length == 0 || word[0] < 'A' || word[0] > 'Z') return false;
  const Shape& shape = kShapes[shapeOf(word[0], length)];
  return (shape.count > 0 && is(word, shape.words[0])) ||
         (shape.count > 1 && is(word, shape.words[1]));
}

constexpr WordKey kIf = keyOf("IF");
constexpr WordKey kDo = keyOf("DO");
constexpr WordKey kEndIf = keyOf("ENDIF");
constexpr WordKey kEndDo = keyOf("ENDDO");

// How many name characters the piece holds from `i` on (`known` of them counted, at most 16),
// when the word they make ends there: a character that is none follows it, or the statement
// ends with the piece. npos when it may go on.
std::size_t wholeWordAt(std::string_view piece, std::size_t i, std::size_t known, bool goesOn) {
  const std::size_t length = std::min(known, piece.size() - i);
  return length < 16 && (i + length < piece.size() || !goesOn) ? length : npos;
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

// Whether the first word, `length` characters followed by a blank at `next` or by the end of the
// piece, begins a plain statement.
[[gnu::always_inline]] inline bool isPlainWord(std::string_view piece, std::size_t length,
                                               std::size_t next, bool goesOn) {
  if (length == 0) return true;
  // Most first words are of a shape no kept word has: known from the first letter alone.
  const auto capital = [&](std::size_t i) { return static_cast<char>(piece[i] & ~0x20); };
  const char initial = capital(0);
  if (initial < 'A' || initial > 'Z') return true;
  const bool end = free_form_plain_detail::beginsWithEnd(piece, length);
  if (!end && kShapes[shapeOf(initial, length)].count == 0) return true;
  const WordKey word = keyAt(piece.data(), length);
  if (!end) {
    if (length == 2 && is(word, kIf)) return !goesOn && !holdsCa(piece);
    return !isKeptWord(word, length);
  }
  if (length == 5) return is(word, kEndIf) || is(word, kEndDo);
  // END IF and END DO, with or without a construct name; any other END is kept.
  if (length != 3 || next == length) return false;
  const std::size_t ended =
      wholeWordAt(piece, next, leadingNameLength(piece.data() + next), goesOn);
  if (ended != 2) return false;
  const WordKey second = keyAt(piece.data() + next, 2);
  return is(second, kIf) || is(second, kDo);
}

}  // namespace

namespace free_form_plain_detail {

// After a construct name, itself a plain word of `length` characters followed by a ":" at
// `colon`: the statement after it decides.
bool isPlainAfterConstructName(std::string_view piece, std::size_t length, std::size_t colon,
                               bool goesOn) {
  if (length == 0 || (colon + 1 < piece.size() && piece[colon + 1] == ':') ||
      !isPlainWord(piece, length, colon, goesOn)) {
    return false;
  }
  const std::size_t at = skipBlanksAndTabs(piece, colon + 1);
  if (at == piece.size()) return false;
  const std::string_view rest = piece.substr(at);
  const std::size_t word = wholeWordAt(rest, 0, leadingNameLength(rest.data()), goesOn);
  if (word == npos) return false;
  const std::size_t next = skipBlanksAndTabs(rest, word);
  if (next == rest.size() ? goesOn : rest[next] == ':') return false;
  return isPlainWord(rest, word, next, goesOn);
}

bool isPlainWordSlowly(std::string_view piece, std::size_t length, std::size_t next, bool goesOn) {
  return isPlainWord(piece, length, next, goesOn);
}

}  // namespace free_form_plain_detail

}  // namespace callmap
