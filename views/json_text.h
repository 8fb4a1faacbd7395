// Text for JSON documents that may sit inside a web page.
//
// Names and file names come from the sources as bytes: a byte above 127 is taken as the
// Latin-1 character of that code, so any byte string becomes valid UTF-8 and shows as the
// character a code-page reader would expect. '<', '>' and '&' are written as \u escapes, so
// that the document can stand inside an HTML <script> element whatever a name holds: no
// "</script>" and no "<!--" can ever appear in it.
#pragma once

#include <string>
#include <string_view>

namespace callmap {

// Appends `text` as a JSON string, in double quotes.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace callmap
