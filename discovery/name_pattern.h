// The patterns a directory listing selects names by: "*" matches any run of characters (dots
// included, the empty run too), "?" exactly one character, every other character itself;
// ASCII letters match without regard to case.
#pragma once

#include <cstddef>
#include <string_view>

namespace callmap {

// The longest pattern proper; the text after it is never looked at.
constexpr std::size_t kPatternRoom = 78;

// The pattern proper of a pattern text: it ends at the first NUL or "|", or after 78
// characters, whichever comes first. So the slot "*.q|  " is the pattern "*.q".
std::string_view patternProper(std::string_view text);

// Whether the whole of `name` matches `pattern` (a pattern proper).
bool nameMatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace callmap
