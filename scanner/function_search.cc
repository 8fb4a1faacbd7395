#include "scanner/function_search.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "scanner/byte_blocks.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Beyond this many table cells (16 MB of them would be 4 bytes each) the plain search is used.
constexpr std::size_t kMaxCells = 1u << 20;
// A table cell holds the next row, and in its high bit whether the next state reports a name.
constexpr std::uint32_t kReports = 1u << 31;
constexpr std::uint32_t kRowMask = kReports - 1;

void startSearch(FunctionMatches& matches, std::size_t nameCount) {
  matches.found.clear();
  if (matches.firstAt.size() != nameCount) {
    matches.firstAt.assign(nameCount, 0);
    matches.seenIn.assign(nameCount, 0);
    matches.searchNumber = 0;
  }
  if (++matches.searchNumber == 0) {  // wrapped around: forget every earlier search
    std::fill(matches.seenIn.begin(), matches.seenIn.end(), 0);
    matches.searchNumber = 1;
  }
}

// Runs the automaton over `text` and calls noteEnd(n, i) for every name n that ends at byte i,
// the names ending at one byte from the longest to the shortest.
template <typename NoteEnd>
inline void walkNameEnds(const FunctionSearch& search, std::string_view text, NoteEnd noteEnd) {
  const std::uint32_t* next = search.next.data();
  const std::uint8_t* byteClass = search.byteClass.data();
  const std::uint32_t classes = search.classCount;
  std::uint32_t row = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t cell = next[row + byteClass[static_cast<unsigned char>(text[i])]];
    row = cell & kRowMask;
    if ((cell & kReports) == 0) continue;
    const std::uint32_t state = row / classes;
    std::int32_t s =
        search.nameEnding[state] >= 0 ? static_cast<std::int32_t>(state) : search.suffixName[state];
    for (; s != 0; s = search.suffixName[static_cast<std::size_t>(s)]) {
      noteEnd(static_cast<std::size_t>(search.nameEnding[static_cast<std::size_t>(s)]), i);
    }
  }
}

}  // namespace

void buildFunctionSearch(FunctionSearch& search, const std::vector<std::string>& names) {
  search = FunctionSearch{};
  for (const std::string& name : names) {
    search.nameLengths.push_back(static_cast<std::int32_t>(name.size()));
    if (!name.empty()) search.nameEndBytes[static_cast<unsigned char>(name.back())] = 1;
    for (char c : name) {
      std::uint8_t& cls = search.byteClass[static_cast<unsigned char>(c)];
      if (cls == 0) cls = static_cast<std::uint8_t>(search.classCount++);
    }
  }
  std::size_t states = 1;
  for (const std::string& name : names) states += name.size();
  const std::uint32_t classes = search.classCount;
  if (names.empty() || classes > 255 || states * classes > kMaxCells) return;

  // The trie: next holds child rows, 0 where there is no child (the root has row 0 too, but
  // no edge leads back to it inside the trie).
  search.next.assign(states * classes, 0);
  search.nameEnding.assign(states, -1);
  std::uint32_t used = 1;
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::uint32_t state = 0;
    for (char c : names[n]) {
      std::uint32_t& child =
          search.next[state * classes + search.byteClass[static_cast<unsigned char>(c)]];
      if (child == 0) child = used++ * classes;
      state = child / classes;
    }
    search.nameEnding[state] = static_cast<std::int32_t>(n);
  }

  // Breadth first: each state's missing edges follow its failure state, whose edges are
  // complete by then.
  std::vector<std::uint32_t> failure(states, 0);
  search.suffixName.assign(states, 0);
  std::vector<std::uint32_t> queue;
  queue.reserve(states);
  for (std::uint32_t c = 0; c < classes; ++c) {
    if (const std::uint32_t child = search.next[c]; child != 0) queue.push_back(child / classes);
  }
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::uint32_t state = queue[q];
    const std::uint32_t fail = failure[state];
    search.suffixName[state] =
        search.nameEnding[fail] >= 0 ? static_cast<std::int32_t>(fail) : search.suffixName[fail];
    for (std::uint32_t c = 0; c < classes; ++c) {
      std::uint32_t& edge = search.next[state * classes + c];
      const std::uint32_t viaFailure = search.next[fail * classes + c];
      if (edge == 0) {
        edge = viaFailure;
      } else {
        failure[edge / classes] = viaFailure / classes;
        queue.push_back(edge / classes);
      }
    }
  }
  for (std::uint32_t& cell : search.next) {
    const std::size_t target = cell / classes;
    if (search.nameEnding[target] >= 0 || search.suffixName[target] != 0) cell |= kReports;
  }

  // The backward trie: the names from their last byte to their first.
  search.backwardNext.assign(states * classes, 0);
  search.backwardName.assign(states, -1);
  used = 1;
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::uint32_t row = 0;
    for (auto c = names[n].rbegin(); c != names[n].rend(); ++c) {
      std::uint32_t& child =
          search.backwardNext[row + search.byteClass[static_cast<unsigned char>(*c)]];
      if (child == 0) child = used++ * classes;
      row = child & kRowMask;
    }
    search.backwardName[row / classes] = static_cast<std::int32_t>(n);
  }
  for (std::uint32_t& cell : search.backwardNext) {
    if (cell != 0 && search.backwardName[cell / classes] >= 0) cell |= kReports;
  }

  // The classes of a line as read: a small letter stands for its capital. Where a name holds a
  // small letter, a blank or a tab, a line is not judged.
  search.foldable = search.byteClass[' '] == 0 && search.byteClass['\t'] == 0;
  for (int c = 0; c < 256; ++c) {
    const bool small = c >= 'a' && c <= 'z';
    if (small && search.byteClass[static_cast<std::size_t>(c)] != 0) search.foldable = false;
    search.foldedClass[static_cast<std::size_t>(c)] =
        search.byteClass[static_cast<std::size_t>(small ? c - 'a' + 'A' : c)];
  }
  search.built = true;
}

void findFunctionNames(const FunctionSearch& search, const std::vector<std::string>& names,
                       std::string_view text, FunctionMatches& matches) {
  if (!search.built) {
    findFunctionNamesPlain(names, text, matches);
    return;
  }
  startSearch(matches, names.size());
  // The first time a name ends is its first occurrence.
  walkNameEnds(search, text, [&](std::size_t n, std::size_t i) {
    if (matches.seenIn[n] == matches.searchNumber) return;
    matches.seenIn[n] = matches.searchNumber;
    matches.firstAt[n] = static_cast<std::int32_t>(i) - (search.nameLengths[n] - 1);
    matches.found.push_back(static_cast<std::int32_t>(n));
  });
  std::sort(matches.found.begin(), matches.found.end());
}

void findFunctionNamesPlain(const std::vector<std::string>& names, std::string_view text,
                            FunctionMatches& matches) {
  startSearch(matches, names.size());
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::size_t pos = text.find(names[n]);
    if (pos == std::string_view::npos) continue;
    matches.firstAt[n] = static_cast<std::int32_t>(pos);
    matches.found.push_back(static_cast<std::int32_t>(n));
  }
}

void findFunctionOccurrences(const FunctionSearch& search, const std::vector<std::string>& names,
                             std::string_view text, FunctionMatches& matches) {
  matches.occurrenceNames.clear();
  matches.occurrenceAt.clear();
  const auto note = [&](std::size_t n, std::size_t begin) {
    matches.occurrenceNames.push_back(static_cast<std::int32_t>(n));
    matches.occurrenceAt.push_back(static_cast<std::int32_t>(begin));
  };
  if (!search.built) {
    for (std::size_t n = 0; n < names.size(); ++n) {
      for (std::size_t pos = text.find(names[n]); pos != std::string_view::npos;
           pos = text.find(names[n], pos + 1)) {
        note(n, pos);
      }
    }
    return;
  }
  walkNameEnds(search, text, [&](std::size_t n, std::size_t i) {
    note(n, i + 1 - static_cast<std::size_t>(search.nameLengths[n]));
  });
}

namespace {

// The "(" among the 16 bytes from `block` on (fewer at the end of the text), as a mask.
unsigned parenthesisMask(std::string_view text, std::size_t block) {
  const std::size_t left = text.size() - block;
  if (left >= 16) return byteMask16(text.data() + block, '(');
  if (text.size() >= 16) return byteMask16(text.data() + text.size() - 16, '(') >> (16 - left);
  // A text shorter than 16 bytes: one library search per "(".
  unsigned bits = 0;
  const char* const from = text.data() + block;
  const char* const end = from + left;
  for (const char* p = from; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '(', static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    bits |= 1u << (p - from);
  }
  return bits;
}

}  // namespace

void findFunctionReferenceWords(const FunctionSearch& search, const std::vector<std::string>& names,
                                std::string_view text, FunctionMatches& matches) {
  const auto beginsWord = [&](std::size_t begin) {
    return begin == 0 || !isNameCharacter(text[begin - 1]);
  };
  // A name that holds a blank may end in front of the blanks before a "(": every occurrence
  // is looked at.
  if (!search.built || search.byteClass[' '] != 0) {
    findFunctionOccurrences(search, names, text, matches);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < matches.occurrenceAt.size(); ++k) {
      const auto at = static_cast<std::size_t>(matches.occurrenceAt[k]);
      std::size_t next = at + names[static_cast<std::size_t>(matches.occurrenceNames[k])].size();
      while (next < text.size() && text[next] == ' ') ++next;
      if (!beginsWord(at) || next >= text.size() || text[next] != '(') continue;
      matches.occurrenceNames[kept] = matches.occurrenceNames[k];
      matches.occurrenceAt[kept++] = matches.occurrenceAt[k];
    }
    matches.occurrenceNames.resize(kept);
    matches.occurrenceAt.resize(kept);
    return;
  }
  matches.occurrenceNames.clear();
  matches.occurrenceAt.clear();
  const auto note = [&](std::int32_t n, std::size_t begin) {
    if (!beginsWord(begin)) return;
    matches.occurrenceNames.push_back(n);
    matches.occurrenceAt.push_back(static_cast<std::int32_t>(begin));
  };
  // The names that end in front of one "(" come shorter first; the automaton gives those that
  // end at one byte longer first.
  for (std::size_t block = 0; block < text.size(); block += 16) {
    for (unsigned bits = parenthesisMask(text, block); bits != 0; bits &= bits - 1) {
      std::size_t end = block + static_cast<std::size_t>(std::countr_zero(bits));
      while (end > 0 && text[end - 1] == ' ') --end;
      const std::size_t first = matches.occurrenceNames.size();
      forNamesEndingAt(search, text.data(), end, note);
      if (matches.occurrenceNames.size() - first > 1) {
        std::reverse(matches.occurrenceNames.begin() + static_cast<std::ptrdiff_t>(first),
                     matches.occurrenceNames.end());
        std::reverse(matches.occurrenceAt.begin() + static_cast<std::ptrdiff_t>(first),
                     matches.occurrenceAt.end());
      }
    }
  }
}

bool mayHoldFunctionReference(const FunctionSearch& search, std::string_view code) {
  if (search.nameLengths.empty()) return false;  // no names at all
  if (!search.built || !search.foldable) return true;
  const std::uint32_t* next = search.backwardNext.data();
  const std::uint8_t* foldedClass = search.foldedClass.data();
  for (std::size_t block = 0; block < code.size(); block += 16) {
    // Sixteen bytes are read at the start; a later block short of 16 ends where the code ends.
    const std::size_t left = code.size() - block;
    unsigned bits =
        left >= 16 || block == 0
            ? byteMask16(code.data() + block, '(') & ((1u << std::min<std::size_t>(left, 16)) - 1)
            : byteMask16(code.data() + code.size() - 16, '(') >> (16 - left);
    for (; bits != 0; bits &= bits - 1) {
      std::size_t end = block + static_cast<std::size_t>(std::countr_zero(bits));
      while (end > 0 && (code[end - 1] == ' ' || code[end - 1] == '\t')) --end;
      std::uint32_t row = 0;
      while (end > 0) {
        const std::uint32_t cell = next[row + foldedClass[static_cast<unsigned char>(code[--end])]];
        if (cell == 0) break;
        if ((cell & kReports) != 0) return true;
        row = cell & kRowMask;
      }
    }
  }
  return false;
}

}  // namespace callmap
