/*
 * Builds a JSON string literal in one pass over the bytes, choosing for each between UTF-8, an
 * escape and a plain copy.
 */
#include "views/json_text.h"

namespace callmap {

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Two bytes suffice: E9 gives C0|3 = C3, then 80|29 = A9.
    if (byte >= 0x80) {
      // The Latin-1 character U+0080 to U+00FF in UTF-8.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace callmap
