#include "discovery/name_pattern.h"

#include "base/text_field.h"

namespace callmap {

std::string_view patternProper(std::string_view text) {
  text = text.substr(0, kPatternRoom);
  return text.substr(0, text.find_first_of(std::string_view("\0|", 2)));
}

bool nameMatchesPattern(std::string_view name, std::string_view pattern) {
  // Walks both texts once. At a "*" it first lets the star match the empty run and notes
  // where it stood; when a later character fails, the last star takes one more character of
  // the name and matching resumes behind it. Only the last star ever needs to be revisited.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starAt = std::string_view::npos;  // pattern position behind the last "*"
  std::size_t starName = 0;                     // name position that star's run ends at
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = ++p;
      starName = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || toCapital(pattern[p]) == toCapital(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace callmap
