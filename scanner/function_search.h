// The search for FUNCTION names in a statement: one pass over the statement finds the first
// occurrence of every name of the FunctionNameList at once (an Aho-Corasick automaton, built
// once after the pre-pass), where a plain search would look for each name in turn. The
// automaton is read only; each search leaves what it found in a FunctionMatches.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

struct FunctionSearch {
  // The automaton as a table: next[row + byteClass[c]] is the row of the state after byte c,
  // rows being state numbers times classCount. Bytes that no name holds share class 0.
  std::array<std::uint8_t, 256> byteClass{};
  std::uint32_t classCount = 1;
  std::vector<std::uint32_t> next;
  std::vector<std::int32_t> nameEnding;  // per state: the name it spells, or -1
  std::vector<std::int32_t> suffixName;  // per state: the longest proper suffix state that
                                         // spells a name, or 0
  std::vector<std::int32_t> nameLengths;
  std::array<std::uint8_t, 256> nameEndBytes{};  // per byte value: 1 when some name ends in it
  // The names read from their last byte back, for the names that end at a given byte: the
  // rows of a trie (no failure edges), in the same byte classes; a cell is 0 where no name
  // goes on, and holds in its high bit whether the next state spells a whole name.
  std::vector<std::uint32_t> backwardNext;
  std::vector<std::int32_t> backwardName;  // per state of that trie: the name it spells, or -1
  // byteClass with each small letter in its capital's class, for code as read; foldable when
  // no name holds a small letter, a blank or a tab, which make that class wrong.
  std::array<std::uint8_t, 256> foldedClass{};
  bool foldable = false;
  bool built = false;  // false: too large a table; the plain search is used
};

// The names that end just before text[end], each with the position where it begins, the
// longer ones after the shorter: calls note(name, begin) for each. The search must be built.
template <typename Note>
inline void forNamesEndingAt(const FunctionSearch& search, const char* text, std::size_t end,
                             Note note) {
  const std::uint32_t* next = search.backwardNext.data();
  const std::uint8_t* byteClass = search.byteClass.data();
  std::uint32_t row = 0;
  while (end > 0) {
    --end;
    const std::uint32_t cell = next[row + byteClass[static_cast<unsigned char>(text[end])]];
    if (cell == 0) return;
    row = cell & ~(std::uint32_t{1} << 31);
    if ((cell >> 31) != 0) note(search.backwardName[row / search.classCount], end);
  }
}

// What the last search over a text found.
struct FunctionMatches {
  // A search for first occurrences: the names found, in list order, and per name the position
  // in the text where its first occurrence begins (valid for the names found).
  std::vector<std::int32_t> found;
  std::vector<std::int32_t> firstAt;
  std::vector<std::uint32_t> seenIn;  // per name: the number of the search that found it last
  std::uint32_t searchNumber = 0;

  // A search for every occurrence: per occurrence the name and the position where it begins.
  std::vector<std::int32_t> occurrenceNames;
  std::vector<std::int32_t> occurrenceAt;
};

// Builds the search for these names (each at least one character, no two alike).
void buildFunctionSearch(FunctionSearch& search, const std::vector<std::string>& names);

// Finds the names of the list that occur in `text`, with the position of each one's first
// occurrence: matches.found and matches.firstAt.
void findFunctionNames(const FunctionSearch& search, const std::vector<std::string>& names,
                       std::string_view text, FunctionMatches& matches);

// The same result by one find per name, in list order.
void findFunctionNamesPlain(const std::vector<std::string>& names, std::string_view text,
                            FunctionMatches& matches);

// Finds every occurrence of the names of the list in `text`: matches.occurrenceNames and
// matches.occurrenceAt.
void findFunctionOccurrences(const FunctionSearch& search, const std::vector<std::string>& names,
                             std::string_view text, FunctionMatches& matches);

// The occurrences of findFunctionOccurrences that begin a word (no letter, digit nor "_" in
// front of them) and are followed by blanks and a "(", in the same order: where a reference
// may stand. The "(" are found sixteen bytes at a time, and the names that end in front of
// each (and its blanks) in the backward trie.
void findFunctionReferenceWords(const FunctionSearch& search, const std::vector<std::string>& names,
                                std::string_view text, FunctionMatches& matches);

// Whether free-form code as read (small letters, tabs), of one statement, may hold a reference
// of a name of the search: false when no name ends in front of a "(" and the blanks and tabs
// before it, in capitals. True whenever that cannot be told (no automaton, or names that hold
// small letters, blanks or tabs). At least 16 bytes must be readable from the code's start.
bool mayHoldFunctionReference(const FunctionSearch& search, std::string_view code);

}  // namespace callmap
