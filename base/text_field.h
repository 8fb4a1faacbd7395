// Text fields: names, lines and lists are blank-filled fields of bytes. Two texts are equal
// when they are equal after the shorter is filled with blanks to the length of the longer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace callmap {

// The widths of the tool's fields: a routine name, the program name and a file name being read
// fill 20 characters; a file name as listed and echoed fills 12.
constexpr std::size_t kNameWidth = 20;
constexpr std::size_t kListedNameWidth = 12;

// The text filled with blanks on the right to `width` bytes; a longer text is kept whole.
std::string blankFilled(std::string_view text, std::size_t width);

// Whether the text holds blanks only (or nothing).
inline bool isBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// A file name as the console and the cross-reference show it: each control byte (below 0x20, and
// 0x7F) as '?', as directory listings show them, so that a name found in a tree can neither
// break a line nor send a terminal its escape sequences.
std::string controlsShown(std::string_view name);

// The text without its trailing blanks.
std::string_view withoutTrailingBlanks(std::string_view text);

// Equality of two fields, trailing blanks not counting, byte for byte, case included.
bool fieldsEqual(std::string_view a, std::string_view b);

// The same, but ASCII letters compare without regard to case.
bool fieldsEqualIgnoringCase(std::string_view a, std::string_view b);

// Exact equality in which ASCII letters compare without regard to case; no blank filling.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// Capitals rule: only "a" to "z" change, each to its capital; every other byte stays.
inline char toCapital(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

// Mirror of the capitals rule: only "A" to "Z" change, each to its small letter.
inline char toSmall(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

inline bool isCapitalLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace callmap
