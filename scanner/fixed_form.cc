#include "scanner/fixed_form.h"

#include <algorithm>

#include "scanner/statement_text.h"

namespace callmap {
namespace {

constexpr std::string_view kDeclarationPrefixes[] = {"RECURSIVE", "PURE",          "IMPURE",
                                                     "ELEMENTAL", "NON_RECURSIVE", "MODULE"};

}  // namespace

bool isFixedFormComment(std::string_view line) {
  const char first = line.empty() ? ' ' : line[0];
  if (first == 'C' || first == 'c' || first == '*' || first == '!' || first == '#') return true;
  const std::size_t at = line.find_first_not_of(' ');
  if (at == npos || at >= kLastTextColumn) return true;
  return line[at] == '!' && at != kContinuationColumn - 1;
}

bool expandTabs(std::string_view line, std::string& out) {
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  out.clear();
  if (tab < kContinuationColumn) {
    out.assign(line, 0, tab);
    out.resize(kContinuationColumn - 1, ' ');
    std::size_t rest = tab + 1;
    const bool continued = rest < line.size() && line[rest] >= '1' && line[rest] <= '9';
    out += continued ? line[rest++] : ' ';
    out.append(line, rest);
  } else {
    out.assign(line);
  }
  if (out.size() > kSourceLineWidth) out.resize(kSourceLineWidth);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return true;
}

std::size_t trailingCommentStart(std::string_view line, char& openDelimiter) {
  const std::string_view text = line.substr(0, std::min(line.size(), kLastTextColumn));
  for (std::size_t i = kTextStart; i < text.size();) {
    if (openDelimiter != 0) {
      const std::size_t close = constantClose(text, i, openDelimiter);
      if (close == npos) break;
      openDelimiter = 0;
      i = close;
      continue;
    }
    const std::size_t at = text.find_first_of("'\"!", i);
    if (at == npos) break;
    if (text[at] == '!') return at;
    openDelimiter = text[at];
    i = at + 1;
  }
  return line.size();
}

std::size_t declarationPrefixLength(std::string_view text) {
  std::size_t length = 0;
  for (bool found = true; found;) {
    found = false;
    for (std::string_view word : kDeclarationPrefixes) {
      const std::string_view rest = text.substr(length);
      if (rest.size() > word.size() && rest.starts_with(word) && rest[word.size()] == ' ') {
        length += word.size();
        while (length < text.size() && text[length] == ' ') ++length;
        found = true;
        break;
      }
    }
  }
  return length;
}

}  // namespace callmap
