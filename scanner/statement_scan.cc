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

// "FUNCTION " and "CALL " for a statement of 16 bytes or more: the first 32 columns are looked
// at for both with the same loads, the second chunk ending with the statement when that comes
// before column 33.
StatementMarks markLongStatement(const std::string& s) {
  const std::size_t n = s.size();
  const char* p = s.data();
  const std::size_t second = std::min<std::size_t>(16, n - 16);
  const Bytes16 v0 = load16(p), w0 = load16(p + 1), v1 = load16(p + second),
                w1 = load16(p + second + 1);
  const unsigned functionStarts = pairMaskOf16(v0, w0, 'F', 'U') | pairMaskOf16(v1, w1, 'F', 'U')
                                                                       << second;
  const unsigned callStarts = pairMaskOf16(v0, w0, 'C', 'A') | pairMaskOf16(v1, w1, 'C', 'A')
                                                                   << second;
  StatementMarks marks;
  if (functionStarts != 0) marks.functionKeyword = verifyFunctionKeyword(s, functionStarts);
  if (callStarts != 0) marks.call = verifyCall(s, 0, callStarts);
  if (marks.call == npos && n > 32) marks.call = findCallFrom(s, 32);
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
  const std::size_t second = std::min<std::size_t>(16, n - 16);
  const Bytes16 v0 = load16(p), w0 = load16(p + 1), v1 = load16(p + second),
                w1 = load16(p + second + 1);
  const unsigned functionStarts = pairMaskOf16(v0, w0, 'F', 'U') | pairMaskOf16(v1, w1, 'F', 'U')
                                                                       << second;
  const unsigned callStarts = pairMaskOf16(v0, w0, 'C', 'A') | pairMaskOf16(v1, w1, 'C', 'A')
                                                                   << second;
  StatementMarks marks;
  if (functionStarts != 0) marks.functionKeyword = verifyFunctionKeyword(s, functionStarts);
  if (callStarts != 0) marks.call = verifyCall(s, 0, callStarts);
  takeParentheses(s, 0, mask16(equal16(v0, '(')) | mask16(equal16(v1, '(')) << second, functions,
                  marks);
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
