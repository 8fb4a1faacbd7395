#include "scanner/free_form_reader.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/run_context.h"
#include "scanner/line_reader.h"
#include "scanner/source_form.h"

namespace callmap {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isCodeMark(char c) {
  return c == '!' || c == ';' || c == '\'' || c == '"';
}

// The first of "!", ";", "'" and '"' in text[from, size), or size. Reads nothing past the end.
std::size_t findCodeMark(std::string_view text, std::size_t from) {
  const char* p = text.data();
  const std::size_t size = text.size();
#if defined(__SSE2__)
  const __m128i bang = _mm_set1_epi8('!');
  const __m128i semicolon = _mm_set1_epi8(';');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i quote = _mm_set1_epi8('"');
  const auto marks = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i any =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, bang), _mm_cmpeq_epi8(v, semicolon)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, apostrophe), _mm_cmpeq_epi8(v, quote)));
    return static_cast<unsigned>(_mm_movemask_epi8(any));
  };
  std::size_t i = from;
  for (; i + 16 <= size; i += 16) {
    if (const unsigned m = marks(p + i); m != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(m));
    }
  }
#else
  std::size_t i = from;
#endif
  // The last bytes one at a time: the text may end where the memory does.
  while (i < size && !isCodeMark(p[i])) ++i;
  return i;
}

// Where a line's code ends: at a "!" or ";" outside character constants, or at its end.
struct CodeEnd {
  std::size_t at;
  bool semicolon;  // the code ends at a ";"
  char delimiter;  // of a character constant still open at the end of the line, or 0
};

// `delimiter` is that of a character constant the line begins inside, or 0.
CodeEnd findCodeEnd(std::string_view line, char delimiter) {
  std::size_t i = 0;
  for (;;) {
    if (delimiter != 0) {
      const void* close = std::memchr(line.data() + i, delimiter, line.size() - i);
      if (close == nullptr) return {line.size(), false, delimiter};
      i = static_cast<std::size_t>(static_cast<const char*>(close) - line.data()) + 1;
      if (i < line.size() && line[i] == delimiter) {
        ++i;  // a doubled delimiter stands for itself
        continue;
      }
      delimiter = 0;
    }
    i = findCodeMark(line, i);
    if (i == line.size()) return {i, false, 0};
    const char c = line[i];
    if (c == '!') return {i, false, 0};
    if (c == ';') return {i, true, 0};
    delimiter = c;
    ++i;
  }
}

std::size_t firstNonBlank(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return i;
}

// One past the last non-blank character, or 0.
std::size_t endOfText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  return end;
}

// The normal form of the bytes appended: capitals, and blanks for tabs. Only "a" to "z" and
// the tab change.
void normalize(char* text, std::size_t length) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (length >= 16) {
    // Adding 0x80 - 0x61 maps "a" to "z" onto the 26 smallest signed bytes; a capital differs
    // from its small letter by 0x20, a blank from a tab by 0x29.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m128i bound = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i tabToBlank = _mm_set1_epi8('\t' ^ ' ');
    const auto normalize16 = [&](char* p) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i small = _mm_cmplt_epi8(_mm_add_epi8(v, shift), bound);
      const __m128i flip = _mm_or_si128(_mm_and_si128(small, caseBit),
                                        _mm_and_si128(_mm_cmpeq_epi8(v, tab), tabToBlank));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(v, flip));
    };
    for (; i + 16 <= length; i += 16) normalize16(text + i);
    // The last sixteen bytes again: the rule changes nothing the second time.
    if (i < length) normalize16(text + length - 16);
    return;
  }
#endif
  for (; i < length; ++i) {
    const char c = text[i];
    if (c >= 'a' && c <= 'z') {
      text[i] = static_cast<char>(c - 0x20);
    } else if (c == '\t') {
      text[i] = ' ';
    }
  }
}

void append(std::string& statement, std::string_view piece) {
  const std::size_t at = statement.size();
  statement.append(piece);
  normalize(statement.data() + at, piece.size());
}

// A statement's text begins at its first non-blank character, after a label.
std::string_view withoutLabel(std::string_view piece) {
  std::size_t i = firstNonBlank(piece);
  if (i == piece.size() || piece[i] < '0' || piece[i] > '9') return piece.substr(i);
  while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9') ++i;
  while (i < piece.size() && isBlank(piece[i])) ++i;
  return piece.substr(i);
}

// Trims the statement's trailing blanks; false when it has no text.
bool finishStatement(std::string& statement) {
  statement.resize(kTextColumn - 1 +
                   endOfText(std::string_view(statement).substr(kTextColumn - 1)));
  return statement.size() >= kTextColumn;
}

}  // namespace

bool nextFreeFormStatement(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  FreeFormReading& f = r.freeForm;
  std::string& statement = r.statement;
  statement.assign(kTextColumn - 1, ' ');
  bool continued = false;  // the statement goes on at the next line that is not a comment line
  char delimiter = 0;      // of a character constant open across the join
  for (;;) {
    std::string_view line;
    const bool freshLine = !f.holdsRest;
    if (f.holdsRest) {
      line = f.rest;
      f.holdsRest = false;
    } else {
      if (f.atEnd || !readWholeSourceLine(ctx, line)) {
        // A statement still continued at the end of the file is handed over as it stands.
        f.atEnd = true;
        return continued && finishStatement(statement);
      }
      ++f.linesRead;
      if (!line.empty() && line[0] == '#') continue;
    }

    const CodeEnd end = findCodeEnd(line, delimiter);
    std::string_view code = line.substr(0, end.at);
    if (freshLine && !end.semicolon && firstNonBlank(code) == code.size()) continue;  // comment
    if (end.semicolon) {
      f.rest = line.substr(end.at + 1);
      f.holdsRest = true;
    }

    bool goesOn = false;
    if (!end.semicolon) {
      const std::size_t last = endOfText(code);
      if (last > 0 && code[last - 1] == '&') {
        code = code.substr(0, last - 1);
        goesOn = true;
      }
    }
    if (freshLine && continued) {
      const std::size_t first = firstNonBlank(code);
      if (first < code.size() && code[first] == '&') code.remove_prefix(first + 1);
    }
    if (!continued) {
      code = withoutLabel(code);
    } else if (statement.size() < kTextColumn) {
      code.remove_prefix(firstNonBlank(code));
    }
    append(statement, code);
    r.currentLineNumber = f.linesRead;

    if (goesOn) {
      continued = true;
      delimiter = end.delimiter;
      continue;
    }
    if (finishStatement(statement)) return true;
    // A statement without text: the next one begins.
    continued = false;
    delimiter = 0;
  }
}

}  // namespace callmap
