#include "scanner/statement_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "scanner/byte_blocks.h"
#include "scanner/source_form.h"

namespace callmap {
namespace {

// A statement of fewer than 16 bytes copied into 32 zeros, so that 17 bytes can be read.
inline void copyShort(char* to, const std::string& s) {
  std::memset(to, 0, 32);
  const std::size_t n = s.size();
  if (n >= 8) {  // two overlapping words cover it
    std::memcpy(to, s.data(), 8);
    std::memcpy(to + n - 8, s.data() + n - 8, 8);
  } else {
    std::memcpy(to, s.data(), n);
  }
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
  alignas(16) char copy[32];
  copyShort(copy, s);
  return pairMask16(copy, first, second);
}

[[gnu::noinline]] StatementMarks markShortReferences(const std::string& s,
                                                     const FunctionSearch* functions) {
  alignas(16) char copy[32];
  copyShort(copy, s);
  StatementMarks marks;
  marks.call = verifyCall(s, 0, pairMask16(copy, 'C', 'A'));
  if (functions == nullptr) return marks;
  if (const unsigned starts = pairMask16(copy, 'F', 'U'); starts != 0) {
    marks.functionKeyword = verifyFunctionKeyword(s, starts);
  }
  for (unsigned open = byteMask16(copy, '('); open != 0; open &= open - 1) {
    takeParenthesis(s, static_cast<std::size_t>(std::countr_zero(open)), *functions, marks);
  }
  return marks;
}

// The position of the first "CALL " in the chunks from position o on, o a multiple of 16, or
// npos.
inline std::size_t findCallFrom(const std::string& s, std::size_t o) {
  const std::size_t n = s.size();
  const char* p = s.data();
  for (; o + 16 <= n; o += 16) {
    if (const unsigned starts = pairMask16(p + o, 'C', 'A'); starts != 0) {
      if (const std::size_t at = verifyCall(s, o, starts); at != npos) return at;
    }
  }
  if (o >= n) return npos;
  // The rest, by the chunk that ends with the statement: its columns before `o` are done.
  const std::size_t t = n - 16;
  return verifyCall(s, t, pairMask16(p + t, 'C', 'A') & (0xFFFFu << (o - t)));
}

// Both words in the first 16 columns of p, the statement or its padded copy.
inline StatementMarks markFirstChunk(const std::string& s, const char* p) {
  StatementMarks marks;
  if (const unsigned starts = pairMask16(p, 'F', 'U'); starts != 0) {
    marks.functionKeyword = verifyFunctionKeyword(s, starts);
  }
  if (const unsigned starts = pairMask16(p, 'C', 'A'); starts != 0) {
    marks.call = verifyCall(s, 0, starts);
  }
  return marks;
}

[[gnu::noinline]] StatementMarks markShortStatement(const std::string& s) {
  alignas(16) char copy[32];
  copyShort(copy, s);
  return markFirstChunk(s, copy);
}

// "FUNCTION " and "CALL " for a statement of 16 bytes or more: the first chunks are looked at
// for both with the same loads.
StatementMarks markLongStatement(const std::string& s) {
  const std::size_t n = s.size();
  const char* p = s.data();
  StatementMarks marks = markFirstChunk(s, p);
  // The second chunk ends with the statement when that comes before column 33.
  const std::size_t second = std::min<std::size_t>(16, n - 16);
  const unsigned functionStarts = pairMask16(p + second, 'F', 'U') << second;
  if (functionStarts != 0 && marks.functionKeyword == npos) {
    marks.functionKeyword = verifyFunctionKeyword(s, functionStarts);
  }
  if (marks.call != npos) return marks;
  const unsigned callStarts = pairMask16(p + second, 'C', 'A') & (0xFFFFu << (16 - second));
  if (callStarts != 0) marks.call = verifyCall(s, second, callStarts);
  if (marks.call == npos && n > 32) marks.call = findCallFrom(s, 32);
  return marks;
}

// The first "CALL ", "FUNCTION " by column 24, and every "(".
StatementMarks markCallAndParentheses(const std::string& s, const FunctionSearch& functions) {
  StatementMarks marks;
  const std::size_t n = s.size();
  const char* p = s.data();
  unsigned functionStarts = 0;
  const auto take = [&](std::size_t at, unsigned keep) {
    if (at < kLastFunctionKeywordColumn) functionStarts |= pairMask16(p + at, 'F', 'U') << at;
    if (marks.call == npos) {
      if (const unsigned starts = pairMask16(p + at, 'C', 'A') & keep; starts != 0) {
        marks.call = verifyCall(s, at, starts);
      }
    }
    for (unsigned open = byteMask16(p + at, '(') & keep; open != 0; open &= open - 1) {
      takeParenthesis(s, at + static_cast<std::size_t>(std::countr_zero(open)), functions, marks);
    }
  };
  std::size_t o = 0;
  for (; o + 16 <= n; o += 16) take(o, 0xFFFF);
  if (o < n) take(n - 16, 0xFFFFu << (o - (n - 16)) & 0xFFFF);
  if (functionStarts != 0) marks.functionKeyword = verifyFunctionKeyword(s, functionStarts);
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
