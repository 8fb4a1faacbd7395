// Column access to a finished statement: columns count from 1, and every column after the
// statement's length holds a blank.
#pragma once

#include <cstddef>
#include <string_view>

namespace callmap {

struct StatementColumns {
  std::string_view text;  // the statement's significant characters

  std::size_t length() const { return text.size(); }

  char at(std::size_t column) const {
    return column >= 1 && column <= text.size() ? text[column - 1] : ' ';
  }

  // Whether columns column.. hold `word` (columns after the length counting as blanks).
  bool holdsAt(std::size_t column, std::string_view word) const {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (at(column + i) != word[i]) return false;
    }
    return true;
  }

  // The column where the first occurrence of `word` within the statement begins, or 0.
  std::size_t find(std::string_view word, std::size_t fromColumn = 1) const {
    if (fromColumn < 1 || fromColumn > text.size()) return 0;
    const std::size_t pos = text.find(word, fromColumn - 1);
    return pos == std::string_view::npos ? 0 : pos + 1;
  }

  // The column of the first of `characters` from `fromColumn` on, or 0.
  std::size_t findAny(std::string_view characters, std::size_t fromColumn) const {
    if (fromColumn < 1 || fromColumn > text.size()) return 0;
    const std::size_t pos = text.find_first_of(characters, fromColumn - 1);
    return pos == std::string_view::npos ? 0 : pos + 1;
  }

  // The first column from `column` on that holds no blank; length() + 1 or more when none.
  std::size_t skipBlanks(std::size_t column) const {
    while (column <= text.size() && at(column) == ' ') ++column;
    return column;
  }

  // The first column from `column` on that holds a blank or "(" (the end always offers one).
  std::size_t nameEnd(std::size_t column) const {
    while (at(column) != ' ' && at(column) != '(') ++column;
    return column;
  }

  std::string_view columns(std::size_t first, std::size_t pastLast) const {
    return text.substr(first - 1, pastLast - first);
  }
};

}  // namespace callmap
