// Vector passes over a finished statement (capitals, text from column 7) for the words that
// recognition looks for, sixteen columns at a time, so that each statement is looked at once
// instead of once for every word searched. A statement is a std::string: the passes read its
// terminating NUL, which matches none of the words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "scanner/function_search.h"
#include "scanner/statement_text.h"

namespace callmap {

// The position of the first "FUNCTION " (with its blank) of the statement when it begins in
// columns 1 to 24, else npos. Only the first 32 columns are looked at.
std::size_t findEarlyFunctionKeyword(const std::string& statement);

// A FUNCTION name that ends where a reference may end: its number in the list and the position
// where this occurrence begins.
struct FunctionCandidate {
  std::int32_t name;
  std::int32_t at;
};
constexpr std::size_t kFunctionCandidateRoom = 8;

struct StatementMarks {
  std::size_t functionKeyword = npos;  // findEarlyFunctionKeyword, where the pass finds it
  std::size_t call = npos;             // the position of the first "CALL ", or npos
  // How many columns from the first hold every FUNCTION reference: the last column before the
  // blanks in front of a "(" where a FUNCTION name ends (where a byte that ends a name stands,
  // when the search is not built), or 0 when there is none.
  std::size_t referencePrefix = 0;
  // The names that end there, in the order of their ends; when they are not all here
  // (candidatesComplete false), recognition searches the prefix instead.
  std::size_t candidateCount = 0;
  bool candidatesComplete = true;
  std::array<FunctionCandidate, kFunctionCandidateRoom> candidates;

  // Whether the pass found none of the words (most statements hold none). npos has every bit
  // set, so two positions are both npos exactly when the complement of their AND is 0.
  bool foundNothing() const { return (~(functionKeyword & call) | referencePrefix) == 0; }
};

// Whether the first n bytes at p (n at least 8), a statement's text as read, before the capitals
// rule, may hold what the columns-only rules look for without -F: "FUNCTION " by column 24,
// "CALL ", or an S or a P in column 7, their letters in either case. False when the statement
// made of them in capitals holds none (markStatement finds nothing, and no routine declaration
// begins in column 7). The first 33 bytes from p on are read, and up to 16 past the n.
bool mayHoldWordsInEitherCase(const char* p, std::size_t n);

// One pass for the first "CALL " and, given the FUNCTION names' search, where function
// references may end and the names that end there. Without it it stops at the first "CALL ".
StatementMarks markReferences(const std::string& statement, const FunctionSearch* functions);

// Both passes in one, sharing their loads: findEarlyFunctionKeyword and markReferences.
StatementMarks markStatement(const std::string& statement, const FunctionSearch* functions);

}  // namespace callmap
