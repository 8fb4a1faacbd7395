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

// Every text scanned here is a line of the line layer or a piece of one, and at least
// kReadBufferSlack bytes after it may be read: 16-byte loads may run past its end.
static_assert(kReadBufferSlack >= 16);

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

#if defined(__SSE2__)
__m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

unsigned bits(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(v));
}

// The bytes of the 16 at p that are "!", ";", "'" or '"'.
unsigned codeMarks(const char* p) {
  const __m128i v = load16(p);
  return bits(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('!')), _mm_cmpeq_epi8(v, _mm_set1_epi8(';'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')))));
}

// The bytes of the 16 at p that are neither blanks nor tabs.
unsigned nonBlanks(const char* p) {
  const __m128i v = load16(p);
  return ~bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                            _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')))) &
         0xFFFFu;
}

// The first position from `from` on whose byte `marks` finds, or text.size().
template <unsigned (*marks)(const char*)>
std::size_t findFirst(std::string_view text, std::size_t from) {
  const std::size_t size = text.size();
  std::size_t i = from;
  for (; i + 16 <= size; i += 16) {
    if (const unsigned m = marks(text.data() + i); m != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(m));
    }
  }
  if (i < size) {
    if (const unsigned m = marks(text.data() + i) & ((1u << (size - i)) - 1); m != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(m));
    }
  }
  return size;
}

std::size_t findCodeMark(std::string_view text, std::size_t from) {
  return findFirst<codeMarks>(text, from);
}

std::size_t firstNonBlank(std::string_view text, std::size_t from = 0) {
  return findFirst<nonBlanks>(text, from);
}
#else
std::size_t findCodeMark(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && text[i] != '!' && text[i] != ';' && text[i] != '\'' && text[i] != '"')
    ++i;
  return i;
}

std::size_t firstNonBlank(std::string_view text, std::size_t from = 0) {
  std::size_t i = from;
  while (i < text.size() && isBlank(text[i])) ++i;
  return i;
}
#endif

// One past the last non-blank character, or 0.
std::size_t endOfText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  return end;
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

// Appends the piece in the normal form: capitals, and blanks for tabs. Only "a" to "z" and the
// tab change.
void appendNormalized(std::string& statement, std::string_view piece) {
  const std::size_t at = statement.size();
  const std::size_t n = piece.size();
  statement.resize(at + n);
  char* out = statement.data() + at;
  const char* in = piece.data();
#if defined(__SSE2__)
  // Loaded from the line and stored once: a load of bytes just stored would wait for them.
  // Adding 0x80 - 0x61 maps "a" to "z" onto the 26 smallest signed bytes; a capital differs
  // from its small letter by 0x20, a blank from a tab by 0x29.
  const auto normalized = [](const char* p) {
    const __m128i v = load16(p);
    const __m128i small =
        _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
                       _mm_set1_epi8(static_cast<char>(-128 + 26)));
    const __m128i tabs = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    return _mm_xor_si128(v, _mm_or_si128(_mm_and_si128(small, _mm_set1_epi8(0x20)),
                                         _mm_and_si128(tabs, _mm_set1_epi8('\t' ^ ' '))));
  };
  const auto store = [](char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  if (n < 16) {
    char last[16];
    store(last, normalized(in));
    std::memcpy(out, last, n);
    return;
  }
  for (std::size_t i = 0; i + 16 <= n; i += 16) store(out + i, normalized(in + i));
  if (n % 16 != 0) store(out + n - 16, normalized(in + n - 16));
#else
  for (std::size_t i = 0; i < n; ++i) {
    const char c = in[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c == '\t' ? ' ' : c;
  }
#endif
}

// Where a statement's text begins: at its first non-blank character `first`, after a label.
std::size_t afterLabel(std::string_view code, std::size_t first) {
  std::size_t i = first;
  while (i < code.size() && code[i] >= '0' && code[i] <= '9') ++i;
  return i == first ? first : firstNonBlank(code, i);
}

}  // namespace

bool nextFreeFormStatement(RunContext& ctx) {
  ReadingState& r = ctx.reading;
  FreeFormReading& f = r.freeForm;
  std::string& statement = r.statement;
  statement.resize(kTextColumn - 1);
  std::memcpy(statement.data(), "      ", kTextColumn - 1);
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
        if (!continued) return false;
        statement.resize(kTextColumn - 1 +
                         endOfText(std::string_view(statement).substr(kTextColumn - 1)));
        return statement.size() >= kTextColumn;
      }
      ++f.linesRead;
      if (!line.empty() && line[0] == '#') continue;
    }

    const CodeEnd end = findCodeEnd(line, delimiter);
    const std::string_view code = line.substr(0, end.at);
    const std::size_t first = firstNonBlank(code);
    if (first == code.size() && freshLine && !end.semicolon) continue;  // a comment line
    if (end.semicolon) {
      f.rest = line.substr(end.at + 1);
      f.holdsRest = true;
    }
    std::size_t last = endOfText(code);
    const bool goesOn = !end.semicolon && last > first && code[last - 1] == '&';
    if (goesOn) --last;

    // A continuation line goes on after its first "&", or else from its first column; the
    // first piece of a statement after its label.
    std::size_t from = first;
    if (!continued) {
      from = afterLabel(code, first);
    } else {
      from = first < last && code[first] == '&' ? first + 1 : 0;
      if (statement.size() < kTextColumn) from = firstNonBlank(code, from);
    }
    if (from < last) appendNormalized(statement, code.substr(from, last - from));
    r.currentLineNumber = f.linesRead;

    if (goesOn) {
      continued = true;
      delimiter = end.delimiter;
      continue;
    }
    // Only an empty last piece leaves blanks at the end.
    if (from >= last) {
      while (statement.size() >= kTextColumn && statement.back() == ' ') statement.pop_back();
    }
    if (statement.size() >= kTextColumn) return true;
    // A statement without text: the next one begins.
    continued = false;
    delimiter = 0;
  }
}

}  // namespace callmap
