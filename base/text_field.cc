/*
 * Pads, cleans and compares byte fields; both field comparisons trim trailing blanks first, so
 * neither needs a padded copy.
 */
#include "base/text_field.h"

namespace callmap {

std::string blankFilled(std::string_view text, std::size_t width) {
  std::string field(text);
  if (field.size() < width) field.append(width - field.size(), ' ');
  return field;
}

std::string controlsShown(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    // Plain char may be signed: without the cast, bytes from 0x80 up could compare as negative and
    // become '?'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  // The result points into the caller's bytes and is valid only while they live.
  return text.substr(0, end);
}

bool fieldsEqual(std::string_view a, std::string_view b) {
  return withoutTrailingBlanks(a) == withoutTrailingBlanks(b);
}

bool fieldsEqualIgnoringCase(std::string_view a, std::string_view b) {
  // "Ab  " and "AB" both trim to two bytes, then match.
  return equalIgnoringCase(withoutTrailingBlanks(a), withoutTrailingBlanks(b));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toCapital(a[i]) != toCapital(b[i])) return false;
  }
  return true;
}

}  // namespace callmap
