#include "scanner/statement_skip.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "scanner/byte_blocks.h"
#include "scanner/fixed_form.h"
#include "scanner/source_form.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

char folded(char c) {
  return static_cast<char>(c | 0x20);
}

// The words' letters by which a split word is looked for, in either case, each once; and four
// lanes of them for the tests of sixteen bytes (the first letter again where there are fewer).
struct SplitLetters {
  std::array<char, 6> letters{};
  std::size_t count = 0;
  Bytes16 lanes[kMaxSplitLetters];
};

SplitLetters splitLettersOf(const WordParts& words) {
  SplitLetters s;
  for (std::size_t i = 0; i < words.count; ++i) {
    const WordPart& part = words.parts[i];
    const char letter = folded(part.key[part.letter]);
    if (std::find(s.letters.begin(), s.letters.begin() + s.count, letter) ==
        s.letters.begin() + s.count) {
      s.letters[s.count++] = letter;
    }
  }
  for (std::size_t i = 0; i < kMaxSplitLetters; ++i) {
    s.lanes[i] = every16(s.letters[i < s.count ? i : 0]);
  }
  return s;
}

// The bytes of v that are one of the letters, in either case.
Bytes16 letterFlags16(Bytes16 v, const SplitLetters& s) {
  const Bytes16 f = or16(v, every16(0x20));
  return or16(or16(equal16(f, s.lanes[0]), equal16(f, s.lanes[1])),
              or16(equal16(f, s.lanes[2]), equal16(f, s.lanes[3])));
}

unsigned letterMask16(const char* p, const SplitLetters& s) {
  return mask16(letterFlags16(load16(p), s));
}

std::uint64_t letterMask64(const char* p, const SplitLetters& s) {
  std::uint64_t bits = 0;
  if (s.count == 1) {  // the usual: F alone
    const Bytes16 caseBit = every16(0x20);
    for (int i = 0; i < 4; ++i) {
      const Bytes16 flags = equal16(or16(load16(p + 16 * i), caseBit), s.lanes[0]);
      bits |= std::uint64_t{mask16(flags)} << (16 * i);
    }
    return bits;
  }
  for (int i = 0; i < 4; ++i) bits |= std::uint64_t{letterMask16(p + 16 * i, s)} << (16 * i);
  return bits;
}

// The text of the line [start, lineFeed): up to its first carriage return.
std::string_view lineText(const char* p, std::size_t start, std::size_t lineFeed, bool crs) {
  const void* cr = crs ? std::memchr(p + start, '\r', lineFeed - start) : nullptr;
  const std::size_t end =
      cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p) : lineFeed;
  return std::string_view(p + start, end - start);
}

// Where the line that ends in the line feed at `lineFeed` begins, the lines from `from` on.
std::size_t lineStartBefore(const char* p, std::size_t from, std::size_t lineFeed) {
  const void* lf = lineFeed > from ? memrchr(p + from, '\n', lineFeed - from) : nullptr;
  return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1 : from;
}

// The line that holds the byte at base + k, in the block at `base` whose line feeds are `feeds`,
// the lines from `passed` on: where it begins, and its line feed. False when it goes on past the
// bytes read, up to `end`. Inlined: it stands in the two walks' inner loops.
[[gnu::always_inline]] inline bool lineAround(const char* p, std::size_t base, std::size_t k,
                                              std::uint64_t feeds, std::size_t passed,
                                              std::size_t end, std::size_t& start,
                                              std::size_t& lineFeed) {
  const std::uint64_t before = feeds & firstBytes(k);
  start = before != 0 ? base + pastHighestBit(before) : lineStartBefore(p, passed, base + k);
  const std::uint64_t after = feeds & ~firstBytes(k);
  if (after != 0) {
    lineFeed = base + lowestBit(after);
    return true;
  }
  const void* lf = std::memchr(p + base + kBlockSize, '\n',
                               end > base + kBlockSize ? end - base - kBlockSize : 0);
  if (lf == nullptr) return false;
  lineFeed = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
  return true;
}

std::size_t countLineFeeds(const char* p, std::size_t from, std::size_t to) {
  std::size_t lines = 0;
  while (from + 16 <= to) {
    Bytes16 counters = every16(0);
    for (int k = 0; k < 255 && from + 16 <= to; ++k, from += 16) {
      counters = count16(counters, equal16(load16(p + from), '\n'));
    }
    lines += sum16(counters);
  }
  for (; from < to; ++from) lines += p[from] == '\n';
  return lines;
}

// What one line may hold of the words.
struct LineParts {
  bool holds = false;         // a key, or a letter with a tab or "!" about
  bool ends = false;          // the text ends in a key's first letters, one of them its letter
  bool continuation = false;  // the text, of a continuation line, begins in a key's last ones
};

// Whether text[at, at + length) holds key[from, from + length), in either case.
bool holdsKeyLetters(const char* text, std::size_t at, const WordPart& part, std::size_t from,
                     std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (folded(text[at + i]) != folded(part.key[from + i])) return false;
  }
  return true;
}

// Whether text[at - part.letter, ...) holds the part's key, in either case, within [0, n).
bool holdsKeyAt(const char* text, std::size_t n, std::size_t at, const WordPart& part) {
  if (at < part.letter || at - part.letter + 3 > n) return false;
  return holdsKeyLetters(text, at - part.letter, part, 0, 3);
}

// Whether the letter at `at` may be part of a word: beside a letter of a key it belongs to, at
// either end of the text (a blank, tab or "!" before or after it, the line's end after it), or
// in the columns that a tab may move past column 72 or into the text.
[[gnu::always_inline]] inline bool mayBelongToWord(const char* card, std::size_t n, std::size_t at,
                                                   const WordParts& words) {
  if (at < kTextStart + 1 || at + kTextStart + 6 >= kLastTextColumn || at + 1 >= n) return true;
  const char c = folded(card[at]);
  const char before = card[at - 1];
  const char after = card[at + 1];
  if (before == ' ' || before == '\t' || after == ' ' || after == '\t' || after == '!') return true;
  for (std::size_t k = 0; k < words.count; ++k) {
    const WordPart& part = words.parts[k];
    if (folded(part.key[part.letter]) != c) continue;
    if (part.letter > 0 && folded(before) == folded(part.key[part.letter - 1])) return true;
    if (part.letter < 2 && folded(after) == folded(part.key[part.letter + 1])) return true;
  }
  return false;
}

// The line's text may be read up to 15 bytes past its first 80.
LineParts linePartsOf(std::string_view line, const WordParts& words, const SplitLetters& s) {
  const char* card = line.data();
  const std::size_t n = std::min(line.size(), kSourceLineWidth);
  // The letters' places; most lines that hold one hold it amid other letters, and no part of a
  // word.
  std::uint64_t letters[2] = {0, 0};
  for (std::size_t i = 0; i < n; i += 16) {
    const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
    letters[i / 64] |= std::uint64_t{mask16(letterFlags16(load16(card + i), s)) & valid}
                       << (i % 64);
  }
  LineParts result;
  bool near = false;
  for (std::size_t half = 0; half < 2 && !near; ++half) {
    for (std::uint64_t bits = letters[half]; bits != 0 && !near; bits &= bits - 1) {
      near = mayBelongToWord(card, n, 64 * half + lowestBit(bits), words);
    }
  }
  if (!near) return result;
  // Whether a tab or "!" stands anywhere.
  unsigned marks = 0;
  for (std::size_t i = 0; i < n; i += 16) {
    const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
    const Bytes16 v = load16(card + i);
    marks |= mask16(or16(equal16(v, '\t'), equal16(v, '!'))) & valid;
  }
  if (marks != 0) {
    result.holds = true;
    return result;
  }
  // A key around one of the letters.
  for (std::size_t half = 0; half < 2; ++half) {
    for (std::uint64_t bits = letters[half]; bits != 0; bits &= bits - 1) {
      const std::size_t at = 64 * half + lowestBit(bits);
      for (std::size_t k = 0; k < words.count; ++k) {
        const WordPart& part = words.parts[k];
        if (folded(card[at]) == folded(part.key[part.letter]) && holdsKeyAt(card, n, at, part)) {
          result.holds = true;
          return result;
        }
      }
    }
  }
  // Without tabs and trailing comments the text is the line's columns 7 to 72, trimmed.
  const std::size_t textEnd = std::min(n, kLastTextColumn);
  const std::size_t end = textEnd > kTextStart ? endOfNonBlank(card, kTextStart, textEnd) : 0;
  if (end == 0) return result;
  // Without a tab only a line with a character in column 6 is a continuation line.
  const bool mayContinue = card[kContinuationColumn - 1] != ' ';
  std::size_t begin = kTextStart;
  if (mayContinue) {
    while (card[begin] == ' ') ++begin;
  }
  for (std::size_t k = 0; k < words.count; ++k) {
    const WordPart& part = words.parts[k];
    // Split on both sides of its middle letter, which is the whole text of a continuation line.
    result.continuation |= mayContinue && part.letter == 1 && end - begin == 1 &&
                           folded(card[begin]) == folded(part.key[1]);
    // Split after `length` letters of the key: this line ends in them or begins in the rest.
    for (std::size_t length = 1; length < 3; ++length) {
      if (part.letter < length) {
        result.ends |=
            end - kTextStart >= length && holdsKeyLetters(card, end - length, part, 0, length);
      } else if (mayContinue) {
        result.continuation |=
            end - begin >= 3 - length && holdsKeyLetters(card, begin, part, length, 3 - length);
      }
    }
  }
  return result;
}

// Whether the first line from `start` on that is not a comment line lies whole in the bytes
// read and is an initial line: then the statement before it ends before it.
bool beginsWithInitialLine(const char* p, std::size_t start, std::size_t end, bool crs,
                           std::string& scratch) {
  for (;;) {
    const void* lf = start < end ? std::memchr(p + start, '\n', end - start) : nullptr;
    if (lf == nullptr) return false;
    const auto lineFeed = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
    const CardKind kind = fixedFormLineKind(lineText(p, start, lineFeed, crs), scratch);
    if (kind != CardKind::kComment) return kind == CardKind::kInitial;
    start = lineFeed + 1;
  }
}

}  // namespace

CardKind fixedFormLineKind(std::string_view line, std::string& scratch) {
  line = line.substr(0, std::min(line.size(), kSourceLineWidth));
  if (!line.empty() && isFixedFormCommentMark(line[0])) return CardKind::kComment;
  if (expandTabs(line, scratch)) line = scratch;
  if (isFixedFormComment(line)) return CardKind::kComment;
  const bool continued = line.size() >= kContinuationColumn && line[kContinuationColumn - 1] != ' ';
  return continued ? CardKind::kContinuation : CardKind::kInitial;
}

bool skipIdleStatements(LineReader& reader, std::string_view heldLine, const WordParts& words,
                        std::string& scratch, std::int32_t& lines) {
  const char* p = reader.buffer.data();
  const std::size_t from = reader.next;
  const std::size_t end = reader.end;
  const bool crs = reader.carriageReturns;
  const SplitLetters letters = splitLettersOf(words);
  // The held line: read past only where the reader keeps slack after it.
  {
    const bool inBuffer = heldLine.data() >= p && heldLine.data() < p + end;
    const bool inSpill = heldLine.data() == reader.spill.data();
    char card[kSourceLineWidth + 32] = {};  // zeros after the text: no letter
    std::string_view text = heldLine.substr(0, std::min(heldLine.size(), kSourceLineWidth));
    if (!inBuffer && !inSpill) {
      std::memcpy(card, text.data(), text.size());
      text = std::string_view(card, text.size());
    }
    const LineParts held = linePartsOf(text, words, letters);
    if (held.holds) return false;
    if (held.ends && !beginsWithInitialLine(p, from, end, crs, scratch)) return false;
  }
  // The first line that may hold a part of a word, or the line that goes on past the bytes read
  // (`end` when the last byte read ends a line): where a statement that may hold a word can
  // begin at the earliest.
  std::size_t held = end;
  bool whole = false;
  std::size_t passed = from;  // the bytes before it lie in lines passed over
  for (std::size_t base = from; base < end && held == end; base += kBlockSize) {
    const std::uint64_t valid = firstBytes(end - base);
    std::uint64_t found = letterMask64(p + base, letters) & valid;
    if (passed > base) found &= ~firstBytes(passed - base);
    if (found == 0) continue;
    const std::uint64_t feeds = lineFeeds(p + base) & valid;
    while (found != 0) {
      std::size_t start;
      std::size_t lineFeed;
      if (!lineAround(p, base, lowestBit(found), feeds, passed, end, start, lineFeed)) {
        held = start;
        break;
      }
      if (!isFixedFormCommentMark(p[start])) {
        const std::string_view text = lineText(p, start, lineFeed, crs);
        // A line that ends in the block has its letters here: most lines that hold one hold it
        // amid other letters, and are passed over on that alone.
        bool near = lineFeed >= base + kBlockSize;
        const std::size_t n = std::min(text.size(), kSourceLineWidth);
        for (std::uint64_t bits = near ? 0 : found & firstBytes(lineFeed - base);
             bits != 0 && !near; bits &= bits - 1) {
          near = mayBelongToWord(text.data(), n, base + lowestBit(bits) - start, words);
        }
        const LineParts parts = near ? linePartsOf(text, words, letters) : LineParts{};
        if (parts.holds ||
            (parts.continuation && fixedFormLineKind(text, scratch) == CardKind::kContinuation) ||
            (parts.ends && !beginsWithInitialLine(p, lineFeed + 1, end, crs, scratch))) {
          held = start;
          whole = true;
          break;
        }
      }
      passed = lineFeed + 1;
      found &= passed - base >= kBlockSize ? 0 : ~firstBytes(passed - base);
    }
  }
  // No such line: the first that goes on past the bytes read.
  if (held == end && !whole) held = lineStartBefore(p, passed, end);
  // That line's statement begins at the last initial line up to it: every statement before
  // holds no part of a word. None after `from`: the statement of the held line goes on.
  std::size_t resume = held;
  bool found = false;
  if (whole) {
    const auto* lf = static_cast<const char*>(std::memchr(p + held, '\n', end - held));
    found = fixedFormLineKind(lineText(p, held, static_cast<std::size_t>(lf - p), crs), scratch) ==
            CardKind::kInitial;
  }
  while (!found && resume > from) {
    const std::size_t start = lineStartBefore(p, from, resume - 1);
    found = fixedFormLineKind(lineText(p, start, resume - 1, crs), scratch) == CardKind::kInitial;
    resume = start;
  }
  if (!found) return false;
  lines = static_cast<std::int32_t>(countLineFeeds(p, from, resume));
  reader.next = resume;
  line_reader_detail::findBreaksFrom(reader, resume);
  return true;
}

namespace {

// Whether the letter at `at` of text[0, n) stands in a key of one of the words it belongs to.
bool holdsKeyAround(const char* text, std::size_t n, std::size_t at, const WordParts& words) {
  for (std::size_t k = 0; k < words.count; ++k) {
    const WordPart& part = words.parts[k];
    if (folded(text[at]) == folded(part.key[part.letter]) && holdsKeyAt(text, n, at, part)) {
      return true;
    }
  }
  return false;
}

// Whether the letter at `at` of a free-form line's text[0, n) may be part of a word: in a key, or
// where a word split at a join would put it: right before a "&" that ends the piece (the key's
// first letters), right after the "&" that begins the next one, or in the first columns of a
// continuation line without its "&" (the key's last letters).
bool mayBelongToFreeFormWord(const char* text, std::size_t n, std::size_t at,
                             const WordParts& words) {
  if (at <= 2 || text[at - 1] == '&' || text[at - 2] == '&') return true;
  if ((at + 1 < n && text[at + 1] == '&') || (at + 2 < n && text[at + 2] == '&')) return true;
  return holdsKeyAround(text, n, at, words);
}

// Whether a free-form line may hold a part of one of the words (statement_skip.h).
bool freeFormLineMayHold(std::string_view line, const WordParts& words, const SplitLetters& s) {
  const char* p = line.data();
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; i += 16) {
    const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
    for (unsigned bits = letterMask16(p + i, s) & valid; bits != 0; bits &= bits - 1) {
      if (mayBelongToFreeFormWord(p, n, i + static_cast<std::size_t>(std::countr_zero(bits)),
                                  words)) {
        return true;
      }
    }
  }
  return false;
}

// Whether a free-form line may be a comment line: blank, "!" its first non-blank, or "#" first.
bool mayBeFreeFormComment(std::string_view line) {
  if (!line.empty() && line[0] == '#') return true;
  const std::size_t first = skipBlanksAndTabs(line, 0);
  return first >= line.size() || line[first] == '!';
}

}  // namespace

bool skipIdleFreeFormStatements(LineReader& reader, const WordParts& words, std::int32_t& lines) {
  const char* p = reader.buffer.data();
  const std::size_t from = reader.next;
  const std::size_t end = reader.end;
  const bool crs = reader.carriageReturns;
  const SplitLetters letters = splitLettersOf(words);
  // The first line that may hold a part of a word, or the line that goes on past the bytes read.
  std::size_t held = end;
  bool found = false;
  std::size_t passed = from;
  for (std::size_t base = from; base < end && !found; base += kBlockSize) {
    const std::uint64_t valid = firstBytes(end - base);
    std::uint64_t hits = letterMask64(p + base, letters) & valid;
    if (passed > base) hits &= ~firstBytes(passed - base);
    if (hits == 0) continue;
    const std::uint64_t feeds = lineFeeds(p + base) & valid;
    while (hits != 0) {
      std::size_t start;
      std::size_t lineFeed;
      if (!lineAround(p, base, lowestBit(hits), feeds, passed, end, start, lineFeed)) {
        held = start;
        found = true;
        break;
      }
      const std::string_view text = lineText(p, start, lineFeed, crs);
      // A line that lies in the block has its letters at hand.
      bool may;
      if (start >= base && lineFeed < base + kBlockSize) {
        const std::uint64_t line = firstBytes(lineFeed - base) & ~firstBytes(start - base);
        may = false;
        for (std::uint64_t bits = hits & line; bits != 0 && !may; bits &= bits - 1) {
          may = mayBelongToFreeFormWord(text.data(), text.size(), base + lowestBit(bits) - start,
                                        words);
        }
      } else {
        may = freeFormLineMayHold(text, words, letters);
      }
      if (may) {
        held = start;
        found = true;
        break;
      }
      passed = lineFeed + 1;
      hits &= passed - base >= kBlockSize ? 0 : ~firstBytes(passed - base);
    }
  }
  if (!found) held = lineStartBefore(p, passed, end);
  // That line's statement begins after the last line before it that ends a statement: one
  // with code and no "&".
  std::size_t resume = held;
  while (resume > from) {
    const std::size_t start = lineStartBefore(p, from, resume - 1);
    const std::string_view text = lineText(p, start, resume - 1, crs);
    if (std::memchr(text.data(), '&', text.size()) == nullptr && !mayBeFreeFormComment(text)) {
      break;
    }
    resume = start;
  }
  if (resume == from) return false;
  lines = static_cast<std::int32_t>(countLineFeeds(p, from, resume));
  reader.next = resume;
  line_reader_detail::findBreaksFrom(reader, resume);
  return true;
}

}  // namespace callmap
