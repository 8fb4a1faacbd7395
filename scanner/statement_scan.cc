#include "scanner/statement_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "scanner/byte_blocks.h"
#include "scanner/source_form.h"

namespace callmap {
namespace {

// A statement of fewer than 16 bytes as one chunk, zeros after it, and the chunk from its second
// byte on.
struct ShortChunk {
  Bytes16 bytes;
  Bytes16 next;
};

inline ShortChunk shortChunk(const std::string& s) {
  const Bytes16 bytes = loadShort16(s.data(), s.size());
  return {bytes, nextBytes16(bytes)};
}

// The FUNCTION names that end at `end`, taken as candidates.
[[gnu::noinline]] void takeNamesEndingAt(const std::string& s, std::size_t end,
                                         const FunctionSearch& functions, StatementMarks& marks) {
  if (!functions.built) {  // no backward trie: a name may end there
    marks.referencePrefix = end;
    marks.candidatesComplete = false;
    return;
  }
  forNamesEndingAt(functions, s.data(), end, [&](std::int32_t name, std::size_t begin) {
    marks.referencePrefix = end;
    if (marks.candidateCount == kFunctionCandidateRoom) {
      marks.candidatesComplete = false;
      return;
    }
    marks.candidates[marks.candidateCount++] = {name, static_cast<std::int32_t>(begin)};
  });
}

// A "(" at offset q: the name it follows (blanks allowed) ends before the blanks.
inline void takeParenthesis(const std::string& s, std::size_t q, const FunctionSearch& functions,
                            StatementMarks& marks) {
  std::size_t end = q;
  while (end > 0 && s[end - 1] == ' ') --end;
  if (end == 0 || functions.nameEndBytes[static_cast<unsigned char>(s[end - 1])] == 0) return;
  takeNamesEndingAt(s, end, functions, marks);
}

// Whether s[i, i + word.size()) holds the word; word.size() is 5 or 9, and the bytes lie in s.
inline bool holdsWord(const char* s, std::size_t i, std::string_view word) {
  std::uint32_t have, want;  // compared four bytes at a time, with no call
  std::memcpy(&have, s + i, 4);
  std::memcpy(&want, word.data(), 4);
  if (have != want) return false;
  if (word.size() > 5) {
    std::memcpy(&have, s + i + 4, 4);
    std::memcpy(&want, word.data() + 4, 4);
    if (have != want) return false;
  }
  return s[i + word.size() - 1] == word.back();
}

// Whether the bytes at p are the word (capitals, ending in a blank), each letter in either case.
inline bool holdsWordInEitherCase(const char* p, std::string_view word) {
  for (std::size_t k = 0; k + 1 < word.size(); ++k) {
    if ((static_cast<unsigned char>(p[k]) | 0x20) != (static_cast<unsigned char>(word[k]) | 0x20))
      return false;
  }
  return p[word.size() - 1] == ' ';
}

// Whether the word, in either case, lies whole in the n bytes at p at one of the candidate
// positions `starts` of the chunk at `at`.
[[gnu::noinline]] bool holdsWordAt(const char* p, std::size_t n, std::size_t at, unsigned starts,
                                   std::string_view word) {
  for (; starts != 0; starts &= starts - 1) {
    const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(starts));
    if (i + word.size() <= n && holdsWordInEitherCase(p + i, word)) return true;
  }
  return false;
}

// The first "CALL " among the candidate positions `starts` of the chunk at `at`: its position,
// or npos.
inline std::size_t verifyCall(const std::string& s, std::size_t at, unsigned starts) {
  for (; starts != 0; starts &= starts - 1) {
    const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(starts));
    if (i + kCallKeyword.size() <= s.size() && holdsWord(s.data(), i, kCallKeyword)) return i;
  }
  return npos;
}

// The first "FUNCTION " among the candidate positions `starts`: its position, or npos.
std::size_t verifyFunctionKeyword(const std::string& s, unsigned starts) {
  // Only a keyword beginning by column 24 and lying whole in the statement counts.
  const std::size_t n = s.size();
  if (n < kFunctionKeyword.size()) return npos;
  const std::size_t limit = std::min(kLastFunctionKeywordColumn, n - kFunctionKeyword.size() + 1);
  starts &= (1u << limit) - 1;
  for (; starts != 0; starts &= starts - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(starts));
    if (holdsWord(s.data(), i, kFunctionKeyword)) return i;
  }
  return npos;
}

// The same scans over a padded copy of a statement of fewer than 16 bytes: one chunk.
[[gnu::noinline]] unsigned shortPairBits(const std::string& s, char first, char second) {
  const ShortChunk chunk = shortChunk(s);
  return pairMaskOf16(chunk.bytes, chunk.next, first, second);
}

[[gnu::noinline]] StatementMarks markShortReferences(const std::string& s,
                                                     const FunctionSearch* functions) {
  const ShortChunk chunk = shortChunk(s);
  StatementMarks marks;
  marks.call = verifyCall(s, 0, pairMaskOf16(chunk.bytes, chunk.next, 'C', 'A'));
  if (functions == nullptr) return marks;
  if (const unsigned starts = pairMaskOf16(chunk.bytes, chunk.next, 'F', 'U'); starts != 0) {
    marks.functionKeyword = verifyFunctionKeyword(s, starts);
  }
  for (unsigned open = mask16(equal16(chunk.bytes, '(')); open != 0; open &= open - 1) {
    takeParenthesis(s, static_cast<std::size_t>(std::countr_zero(open)), *functions, marks);
  }
  return marks;
}

// The position of the first "CALL " in the chunks from position o on, o a multiple of 16, or
// npos.
inline std::size_t findCallFrom(const std::string& s, std::size_t o) {
  const std::size_t n = s.size();
  const char* p = s.data();
  // Two chunks a step, tested at once; their pairs are looked at only when one holds any.
  for (; o + 32 <= n; o += 32) {
    const Bytes16 pairs =
        or16(and16(equal16(load16(p + o), 'C'), equal16(load16(p + o + 1), 'A')),
             and16(equal16(load16(p + o + 16), 'C'), equal16(load16(p + o + 17), 'A')));
    if (mask16(pairs) == 0) continue;
    const unsigned starts = pairMask16(p + o, 'C', 'A') | pairMask16(p + o + 16, 'C', 'A') << 16;
    if (const std::size_t at = verifyCall(s, o, starts); at != npos) return at;
  }
  if (o + 16 <= n) {
    if (const unsigned starts = pairMask16(p + o, 'C', 'A'); starts != 0) {
      if (const std::size_t at = verifyCall(s, o, starts); at != npos) return at;
    }
    o += 16;
  }
  if (o >= n) return npos;
  // The rest, by the chunk that ends with the statement: its columns before `o` are done.
  const std::size_t t = n - 16;
  return verifyCall(s, t, pairMask16(p + t, 'C', 'A') & (0xFFFFu << (o - t)));
}

// Both words in the first 16 columns: the chunk `bytes` and the one from its second byte on.
inline StatementMarks markFirstChunk(const std::string& s, Bytes16 bytes, Bytes16 next) {
  StatementMarks marks;
  if (const unsigned starts = pairMaskOf16(bytes, next, 'F', 'U'); starts != 0) {
    marks.functionKeyword = verifyFunctionKeyword(s, starts);
  }
  if (const unsigned starts = pairMaskOf16(bytes, next, 'C', 'A'); starts != 0) {
    marks.call = verifyCall(s, 0, starts);
  }
  return marks;
}

[[gnu::noinline]] StatementMarks markShortStatement(const std::string& s) {
  const ShortChunk chunk = shortChunk(s);
  return markFirstChunk(s, chunk.bytes, chunk.next);
}

// The first 32 columns of a statement of 16 bytes or more, in two chunks, the second one ending
// with the statement when that comes before column 33; both words are looked for with the same
// loads, and the chunks are kept for the "(".
struct FirstColumns {
  std::size_t second;  // where the second chunk begins
  Bytes16 first, next;
};

inline FirstColumns markFirstColumns(const std::string& s, StatementMarks& marks) {
  const char* p = s.data();
  FirstColumns c;
  c.second = std::min<std::size_t>(16, s.size() - 16);
  c.first = load16(p);
  c.next = load16(p + c.second);
  const Bytes16 w0 = load16(p + 1), w1 = load16(p + c.second + 1);
  const unsigned functionStarts =
      pairMaskOf16(c.first, w0, 'F', 'U') | pairMaskOf16(c.next, w1, 'F', 'U') << c.second;
  const unsigned callStarts =
      pairMaskOf16(c.first, w0, 'C', 'A') | pairMaskOf16(c.next, w1, 'C', 'A') << c.second;
  if (functionStarts != 0) marks.functionKeyword = verifyFunctionKeyword(s, functionStarts);
  if (callStarts != 0) marks.call = verifyCall(s, 0, callStarts);
  return c;
}

// "FUNCTION " and "CALL " for a statement of 16 bytes or more.
StatementMarks markLongStatement(const std::string& s) {
  StatementMarks marks;
  markFirstColumns(s, marks);
  if (marks.call == npos && s.size() > 32) marks.call = findCallFrom(s, 32);
  return marks;
}

// Each "(" among the positions `opens` of the chunk at `at`.
inline void takeParentheses(const std::string& s, std::size_t at, unsigned opens,
                            const FunctionSearch& functions, StatementMarks& marks) {
  for (; opens != 0; opens &= opens - 1) {
    takeParenthesis(s, at + static_cast<std::size_t>(std::countr_zero(opens)), functions, marks);
  }
}

// The first "CALL ", "FUNCTION " by column 24, and every "(", for a statement of 16 bytes or
// more: the first 32 columns as markLongStatement takes them, then 16 at a time.
StatementMarks markCallAndParentheses(const std::string& s, const FunctionSearch& functions) {
  const std::size_t n = s.size();
  const char* p = s.data();
  StatementMarks marks;
  const FirstColumns columns = markFirstColumns(s, marks);
  takeParentheses(s, 0,
                  mask16(equal16(columns.first, '(')) | mask16(equal16(columns.next, '('))
                                                            << columns.second,
                  functions, marks);
  const auto take = [&](std::size_t at, unsigned keep) {
    const Bytes16 v = load16(p + at);
    if (marks.call == npos) {
      if (const unsigned starts = pairMaskOf16(v, load16(p + at + 1), 'C', 'A') & keep;
          starts != 0) {
        marks.call = verifyCall(s, at, starts);
      }
    }
    takeParentheses(s, at, mask16(equal16(v, '(')) & keep, functions, marks);
  };
  std::size_t o = 32;
  for (; o + 16 <= n; o += 16) take(o, 0xFFFF);
  if (o < n) take(n - 16, 0xFFFFu << (o - (n - 16)) & 0xFFFF);
  return marks;
}

}  // namespace

bool mayHoldWordsInEitherCase(const char* p, std::size_t n) {
  // A small letter differs from its capital in the 0x20 bit only; the blanks are compared as
  // they are.
  const std::uint8_t column7 = static_cast<std::uint8_t>(p[kTextStart]) | 0x20;
  if (column7 == 's' || column7 == 'p') return true;
  const Bytes16 caseBit = every16(0x20);
  const auto folded = [&](std::size_t at) { return or16(load16(p + at), caseBit); };
  // The first 32 columns at once (the bytes after the text may be read), then 16 at a time.
  const Bytes16 v0 = folded(0), w0 = folded(1), v1 = folded(16), w1 = folded(17);
  const unsigned inText = n >= 32 ? ~0u : (1u << n) - 1;
  const unsigned heads = (pairMaskOf16(v0, w0, 'f', 'u') | pairMaskOf16(v1, w1, 'f', 'u') << 16) &
                         inText & ((1u << kLastFunctionKeywordColumn) - 1);
  if (heads != 0 && holdsWordAt(p, n, 0, heads, kFunctionKeyword)) return true;
  const unsigned calls =
      (pairMaskOf16(v0, w0, 'c', 'a') | pairMaskOf16(v1, w1, 'c', 'a') << 16) & inText;
  if (calls != 0 && holdsWordAt(p, n, 0, calls, kCallKeyword)) return true;
  for (std::size_t o = 32; o < n; o += 16) {
    const unsigned keep = n - o >= 16 ? 0xFFFFu : (1u << (n - o)) - 1;
    const unsigned more = pairMaskOf16(folded(o), folded(o + 1), 'c', 'a') & keep;
    if (more != 0 && holdsWordAt(p, n, o, more, kCallKeyword)) return true;
  }
  return false;
}

std::size_t findEarlyFunctionKeyword(const std::string& statement) {
  const std::size_t n = statement.size();
  if (n < kFunctionKeyword.size()) return npos;
  // "F" followed by "U" in the first 24 columns: two chunks, the second one ending at the
  // statement's end when that comes before column 33.
  unsigned starts;
  if (n < 16) {
    starts = shortPairBits(statement, 'F', 'U');
  } else {
    const char* p = statement.data();
    const std::size_t second = std::min<std::size_t>(16, n - 16);
    starts = pairMask16(p, 'F', 'U') | pairMask16(p + second, 'F', 'U') << second;
  }
  return starts == 0 ? npos : verifyFunctionKeyword(statement, starts);
}

StatementMarks markReferences(const std::string& statement, const FunctionSearch* functions) {
  // Chunks of 16 columns; the last one ends with the statement, and a short statement is one
  // chunk of a padded copy.
  if (statement.size() < 16) return markShortReferences(statement, functions);
  if (functions != nullptr) return markCallAndParentheses(statement, *functions);
  StatementMarks marks;
  marks.call = findCallFrom(statement, 0);
  return marks;
}

StatementMarks markStatement(const std::string& statement, const FunctionSearch* functions) {
  if (functions != nullptr) return markReferences(statement, functions);
  return statement.size() < 16 ? markShortStatement(statement) : markLongStatement(statement);
}

}  // namespace callmap
