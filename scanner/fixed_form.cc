#include "scanner/fixed_form.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "scanner/byte_blocks.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// The first byte of text[from, size) that `match` flags, or npos: sixteen bytes at a time, the
// last step over the text's last sixteen bytes (those before the step masked off), so that a
// card's 80 columns take five steps where a search byte by byte costs a step, or a call, per
// byte. A text shorter than sixteen bytes is searched byte by byte through `matches`.
template <typename Match, typename Matches>
std::size_t findFlagged(std::string_view text, std::size_t from, Match match, Matches matches) {
  const std::size_t size = text.size();
  if (size < 16) {
    for (std::size_t i = from; i < size; ++i) {
      if (matches(text[i])) return i;
    }
    return npos;
  }
  std::size_t i = from;
  for (; i + 16 <= size; i += 16) {
    const unsigned flagged = mask16(match(load16(text.data() + i)));
    if (flagged != 0) return i + static_cast<std::size_t>(std::countr_zero(flagged));
  }
  if (i >= size) return npos;
  const unsigned flagged = mask16(match(load16(text.data() + size - 16))) >> (i + 16 - size);
  return flagged == 0 ? npos : i + static_cast<std::size_t>(std::countr_zero(flagged));
}

std::size_t findQuoteOrBang(std::string_view text, std::size_t from) {
  return findFlagged(
      text, from,
      [](Bytes16 v) { return or16(or16(equal16(v, '\''), equal16(v, '"')), equal16(v, '!')); },
      [](char c) { return c == '\'' || c == '"' || c == '!'; });
}

// A line of fewer than 16 bytes, and blanks after it up to 16: two words that overlap cover it.
inline Bytes16 loadShortLine(std::string_view line) {
  alignas(16) char copy[16];
  store16(copy, every16(' '));
  const std::size_t n = line.size();
  const char* p = line.data();
  if (n >= 8) {
    std::memcpy(copy, p, 8);
    std::memcpy(copy + n - 8, p + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(copy, p, 4);
    std::memcpy(copy + n - 4, p + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) copy[i] = p[i];
  }
  return load16(copy);
}

// A tab, a quote, an apostrophe or a "!".
inline Bytes16 markBytes(Bytes16 v) {
  return or16(or16(equal16(v, '\t'), equal16(v, '!')), or16(equal16(v, '\''), equal16(v, '"')));
}

// The same, and "#", "$", "%" and "&", which lie between "!" and "'": one range test where four
// comparisons would be. A line holding one of these, rare after column 6, is only classified the
// long way; column 6, where "$" and "&" mark continuation lines, is tested by markBytes.
inline Bytes16 markBytesOrNeighbours(Bytes16 v) {
  return or16(equal16(v, '\t'), within16(v, '!', '\'' - '!' + 1));
}

}  // namespace

LineSurvey surveyFixedFormLine(std::string_view line) {
  const std::size_t size = line.size();
  const char* p = line.data();
  if (size < 16) {
    const Bytes16 whole = loadShortLine(line);
    if (mask16(markBytes(whole)) != 0) return LineSurvey::kMarked;
    return mask16(equal16(whole, ' ')) != 0xFFFFu ? LineSurvey::kText : LineSurvey::kBlankStart;
  }
  const Bytes16 first = load16(p);
  // The last step ends with the line; it holds column 6 when the line is shorter than 22.
  const Bytes16 last = load16(p + size - 16);
  Bytes16 any =
      or16(markBytes(first),
           size < kContinuationColumn + 16 ? markBytes(last) : markBytesOrNeighbours(last));
  // The steps between, written out: a card's 80 columns take five, and a loop would cost its
  // count and test on each.
  if (size > 32) any = or16(any, markBytesOrNeighbours(load16(p + 16)));
  if (size > 48) any = or16(any, markBytesOrNeighbours(load16(p + 32)));
  if (size > 64) any = or16(any, markBytesOrNeighbours(load16(p + 48)));
  for (std::size_t i = 64; i + 16 < size; i += 16) {
    any = or16(any, markBytesOrNeighbours(load16(p + i)));
  }
  // The flags of every step gathered, and looked at once: the usual line holds none of the bytes,
  // and a branch per step would be taken for nothing.
  if (mask16(any) != 0) return LineSurvey::kMarked;
  return mask16(equal16(first, ' ')) != 0xFFFFu ? LineSurvey::kText : LineSurvey::kBlankStart;
}

bool isFixedFormComment(std::string_view line) {
  if (!line.empty() && isFixedFormCommentMark(line[0])) return true;
  const std::size_t at = findFlagged(
      line, 0, [](Bytes16 v) { return xor16(equal16(v, ' '), every16(-1)); },
      [](char c) { return c != ' '; });
  if (at == npos || at >= kLastTextColumn) return true;
  return line[at] == '!' && at != kContinuationColumn - 1;
}

bool expandTabs(std::string_view line, std::string& out) {
  std::size_t tab = findFlagged(
      line, 0, [](Bytes16 v) { return equal16(v, '\t'); }, [](char c) { return c == '\t'; });
  if (tab == npos) return false;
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
    const std::size_t at = findQuoteOrBang(text, i);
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
        length = skipBlanks(text, length);
        found = true;
        break;
      }
    }
  }
  return length;
}

}  // namespace callmap
