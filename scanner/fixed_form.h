// The standard fixed-form reading rules of --fixed-form, beside the columns-only ones:
// - comment lines: "C", "c", "*", "!" or "#" in column 1 (a "#" line is a preprocessor
//   directive, and every branch of its conditionals is read); columns 1 to 72 blank; or "!" as
//   the first non-blank character in any column but 6;
// - tab format: a tab among the first six characters moves the text after it to column 7, and a
//   digit 1 to 9 right after that tab marks a continuation line; any other tab counts as a
//   blank;
// - a "!" in columns 7 to 72 outside a character constant begins a trailing comment;
// - RECURSIVE, PURE, IMPURE, ELEMENTAL, NON_RECURSIVE and MODULE in front of a declaration are
//   passed over.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace callmap {

// Whether a line whose column 1 holds `column1` is a comment line by that column alone: a line
// marked so in column 1 needs no further look, tabs included (column 1 keeps its character).
inline constexpr std::array<bool, 256> kFixedFormCommentMarks = [] {
  std::array<bool, 256> marks{};
  for (const char c : {'C', 'c', '*', '!', '#'}) marks[static_cast<unsigned char>(c)] = true;
  return marks;
}();
inline bool isFixedFormCommentMark(char column1) {
  return kFixedFormCommentMarks[static_cast<unsigned char>(column1)];
}

// What one pass over the whole line finds. A line that holds no tab, quote, apostrophe nor "!"
// (most lines) has its columns as read and no trailing comment, and is a comment line only when
// columns 1 to 72 are blank, which a non-blank character in columns 1 to 16 rules out.
enum class LineSurvey {
  kMarked,      // a tab, a quote, an apostrophe or a "!" stands in the line
  kText,        // none, and columns 1 to 16 hold a non-blank character
  kBlankStart,  // none, and columns 1 to 16 (all the line holds of them) are blank
};
LineSurvey surveyFixedFormLine(std::string_view line);

// Whether the line is a comment line by the standard rules. `line` is its text, or the whole
// 80-column line: the columns after the text count as blanks.
bool isFixedFormComment(std::string_view line);

// Writes into `out` the line as its columns read by the tab format, when the line holds a tab;
// false, with `out` untouched, when it holds none. At most 80 columns are kept, as of any line.
bool expandTabs(std::string_view line, std::string& out);

// Where a trailing comment begins: the offset of its "!" in the line (columns after the text
// count as blanks), or the line's size when there is none. `openDelimiter` is the delimiter of
// a character constant still open at the end of the previous line of the same statement (0 when
// none), and is updated for the next line.
std::size_t trailingCommentStart(std::string_view line, char& openDelimiter);

// The number of characters at the start of `text` taken by declaration prefixes, each word
// followed by at least one blank (the blanks included).
std::size_t declarationPrefixLength(std::string_view text);

}  // namespace callmap
