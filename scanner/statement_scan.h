// Vector passes over a finished statement (capitals, text from column 7) for the words that
// recognition looks for, sixteen columns at a time, so that each statement is looked at once
// instead of once for every word searched. A statement is a std::string: the passes read its
// terminating NUL, which matches none of the words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace callmap {

// The column of the first "FUNCTION " (with its blank) of the statement when it begins in
// columns 1 to 24, else 0. Only the first 32 columns are looked at.
std::size_t findEarlyFunctionKeyword(const std::string& statement);

struct StatementMarks {
  std::size_t functionKeyword = 0;  // findEarlyFunctionKeyword, where the pass finds it
  std::size_t callColumn = 0;       // the column of the first "CALL ", or 0
  // How many columns from the first hold every FUNCTION reference: the last column before the
  // blanks in front of a "(" that holds a byte ending a name, or 0 when there is none.
  std::size_t referencePrefix = 0;
};

// One pass for the first "CALL " and, given the bytes that end a FUNCTION name (one flag per
// byte value), where a function reference may end. Without them it stops at the first "CALL ".
StatementMarks markReferences(const std::string& statement,
                              const std::array<std::uint8_t, 256>* nameEndBytes);

// Both passes in one, sharing their loads: findEarlyFunctionKeyword and markReferences.
StatementMarks markStatement(const std::string& statement,
                             const std::array<std::uint8_t, 256>* nameEndBytes);

}  // namespace callmap
