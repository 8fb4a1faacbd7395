// Passing over statements that cannot hold a word a reader looks for, without assembling them
// (the function pre-pass, under --fixed-form and in free form).
//
// By the fixed-form rules a statement's text is its lines' texts joined, each cut at column 72 and
// at a trailing comment, tabs expanded, and trimmed where two lines meet. A word of the text
// therefore lies whole in one line, or is split where two lines meet: the piece before the split
// ends one line's text, the piece after it begins the next line's. Each word is looked for by a key
// of three adjacent letters in it and by one letter of the key: a statement that holds the word has
// a line that holds the key, or (the word split inside the key) a line whose text ends in the
// key's first letters or, a continuation line, begins in its last ones (the line of the two
// that holds the letter), or a continuation line whose whole text is the key's middle letter
// (split on both sides of it). A line that holds a tab or a "!" may end elsewhere than it seems,
// and counts as soon as it holds the letter where it may belong to a word: not amid other
// letters with none of its key beside it, away from the columns a tab could move past 72.
//
// In free form lines are joined at a "&" that ends one line's code and an optional "&" that
// begins the next (a statement may also end at a ";"), the pieces taken as they stand: a line
// counts when it holds a key, or one of the letters right before or after a "&" (two columns
// at most) or in its first three columns (a continuation line without its "&"). A statement that
// goes on over lines is known by its "&"; a comment line may stand between its lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanner/line_reader.h"

namespace callmap {

// One word looked for: three adjacent letters of it, in capitals, and which of them a line
// must hold to count for the word split inside them.
struct WordPart {
  std::array<char, 3> key{};
  std::size_t letter = 0;
};

// The words a reader looks for: up to six, their letters (WordPart::letter) at most four
// apart from case, as the lines are searched for four letters at once.
struct WordParts {
  std::array<WordPart, 6> parts;
  std::size_t count = 0;
};
constexpr std::size_t kMaxSplitLetters = 4;

// How many of the letters the words' lines are searched for differ, in either case.
constexpr std::size_t splitLetterCount(const WordParts& words) {
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < words.count; ++i) {
    const char letter = static_cast<char>(words.parts[i].key[words.parts[i].letter] | 0x20);
    bool earlier = false;
    for (std::size_t k = 0; k < i; ++k) {
      earlier = earlier || (words.parts[k].key[words.parts[k].letter] | 0x20) == letter;
    }
    distinct += earlier ? 0 : 1;
  }
  return distinct;
}

// The kind of a fixed-form line by itself (the --fixed-form rules: comment marks, blank lines,
// "!" lines and the tab format); `scratch` takes its tab-expanded copy.
enum class CardKind { kComment, kContinuation, kInitial };
CardKind fixedFormLineKind(std::string_view line, std::string& scratch);

// Passes over the whole lines ahead in the read buffer up to the first line of the first
// statement that may hold one of the words, for a reader whose last line read, `heldLine` (as
// the statement reader left it), is an initial line; when the statement it begins holds none,
// it is passed over too. True when such a first line was found: the reader's next line is it,
// and `lines` the number of lines passed over. False, nothing passed over, when the held
// line's statement may hold a word, within the bytes read or past them.
bool skipIdleStatements(LineReader& reader, std::string_view heldLine, const WordParts& words,
                        std::string& scratch, std::int32_t& lines);

// The same for a free-form file whose reader has handed over a statement that ended with its
// line: passes over the whole lines ahead in the read buffer up to the first line of the
// first statement that may hold one of the words, and gives the number of lines passed over.
// False when there is none to pass over.
bool skipIdleFreeFormStatements(LineReader& reader, const WordParts& words, std::int32_t& lines);

}  // namespace callmap
