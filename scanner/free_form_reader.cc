#include "scanner/free_form_reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/text_field.h"
#include "scanner/byte_blocks.h"
#include "scanner/free_form_plain.h"
#include "scanner/function_search.h"
#include "scanner/line_reader.h"
#include "scanner/source_form.h"
#include "scanner/statement_reader.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Every text scanned here is a line of the line layer or a piece of one, and at least
// kReadBufferSlack bytes after it may be read: a block may be loaded at any byte of it.
static_assert(kReadBufferSlack >= kBlockSize);

// Where a line's code ends: at a "!" or ";" outside character constants, or at its end.
struct CodeEnd {
  std::size_t at;
  bool semicolon;  // the code ends at a ";"
  char delimiter;  // of a character constant still open at the end of the line, or 0
};

// A line's code and the text in it.
struct LineCode {
  CodeEnd end;
  std::size_t first;  // the code's first non-blank character, or end.at when it is blank
  std::size_t last;   // one past its last non-blank character (at most `first` when blank)
};

// The masks of the bytes at p: from the buffer's masks where `buffer` is given (p lies in the
// bytes read), else found there. `bits` of them hold: 64 found there, 56 from the buffer's.
struct CodeMasks {
  std::uint64_t marks, text;
};

struct LineMasks {
  const char* buffer = nullptr;  // the read buffer, or nullptr
  const std::uint64_t* marks = nullptr;
  const std::uint64_t* text = nullptr;
  std::size_t bits = kBlockSize;
};

[[gnu::always_inline]] inline CodeMasks masksAt(const LineMasks& m, const char* p) {
  if (m.buffer == nullptr) return {codeMarks(p), nonBlanks(p)};
  const auto at = static_cast<std::size_t>(p - m.buffer);
  if constexpr (std::endian::native == std::endian::little) {
    // The masks as one string of bits, bit i of byte i / 8 standing for byte i: the eight
    // bytes from at / 8 hold at least 57 bits from `at` on.
    const auto from = [&](const std::uint64_t* blocks) {
      std::uint64_t w;
      std::memcpy(&w, reinterpret_cast<const char*>(blocks) + at / 8, sizeof w);
      return w >> (at % 8);
    };
    return {from(m.marks), from(m.text)};
  }
  const std::size_t k = at / kBlockSize;
  const std::size_t shift = at % kBlockSize;
  // The next block's bits above this one's: shifted in two steps, as a shift by 64 is none.
  const auto join = [&](const std::uint64_t* blocks) {
    return blocks[k] >> shift | blocks[k + 1] << (kBlockSize - 1 - shift) << 1;
  };
  return {join(m.marks), join(m.text)};
}

// Finds the masks of the buffer's bytes, once per fill.
[[gnu::noinline]] void findBufferMasks(BufferMasks& m, const LineReader& reader) {
  const char* buffer = reader.buffer.data();
  const std::size_t blocks = (reader.end + kBlockSize - 1) / kBlockSize;
  m.marks.resize(kReadBufferSize / kBlockSize + 2);
  m.text.resize(kReadBufferSize / kBlockSize + 2);
  for (std::size_t k = 0; k < blocks; ++k) {
    m.marks[k] = codeMarks(buffer + k * kBlockSize);
    m.text[k] = nonBlanks(buffer + k * kBlockSize);
  }
  m.marks[blocks] = m.text[blocks] = 0;
  m.fill = reader.fills;
}

// The masks for a line: the buffer's, found again after each fill, when the line lies in it.
[[gnu::always_inline]] inline LineMasks lineMasks(ReadingState& r, std::string_view line) {
  const LineReader& reader = r.file;
  const char* buffer = reader.buffer.data();
  const auto from = reinterpret_cast<std::uintptr_t>(line.data());
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
  if (from < begin || from >= begin + reader.end) return {};
  BufferMasks& m = r.bufferMasks;
  if (m.fill != reader.fills) findBufferMasks(m, reader);
  return {buffer, m.marks.data(), m.text.data(), kBlockSize - 8};
}

// `delimiter` is that of a character constant the line begins inside, or 0. One pass, a block
// at a time, finds the marks and the blanks at once.
[[gnu::always_inline]] inline LineCode scanCode(std::string_view line, char delimiter,
                                                const LineMasks& lineMasks) {
  const char* p = line.data();
  const std::size_t size = line.size();
  constexpr std::size_t none = npos;
  std::size_t first = none;
  std::size_t last = 0;
  std::size_t block = 0;
  if (delimiter != 0) {
    // The text of a continuation line inside a constant begins with its first non-blank.
    first = skipBlanksAndTabs(line, 0);
    const std::size_t close = constantClose(line, 0, delimiter);
    if (close == none) return {{size, false, delimiter}, first, endOfText(line)};
    last = close;
    block = close;
  }
  while (block < size) {
    const std::uint64_t valid = firstBytes(std::min(size - block, lineMasks.bits));
    const CodeMasks masks = masksAt(lineMasks, p + block);
    const std::uint64_t marks = masks.marks & valid;
    const std::uint64_t text = masks.text & valid;
    const std::uint64_t before = marks == 0 ? text : text & firstBytes(lowestBit(marks));
    if (before != 0) {
      if (first == none) first = block + lowestBit(before);
      last = block + pastHighestBit(before);
    }
    if (marks == 0) {
      block += lineMasks.bits;
      continue;
    }
    const std::size_t at = block + lowestBit(marks);
    if (p[at] == '!' || p[at] == ';') {
      return {{at, p[at] == ';', 0}, first == none ? at : first, last};
    }
    if (first == none) first = at;
    const std::size_t close = constantClose(line, at + 1, p[at]);
    if (close == none) return {{size, false, p[at]}, first, endOfText(line)};
    last = close;
    block = close;  // on after the constant
  }
  return {{size, false, 0}, first == none ? size : first, last};
}

// Appends the piece in the normal form: capitals, and blanks for tabs. Only "a" to "z" and the
// tab change.
void appendNormalized(std::string& statement, std::string_view piece) {
  const std::size_t at = statement.size();
  const std::size_t n = piece.size();
  // Room for whole blocks, filled by one length for the usual pieces; cut to length after.
  statement.resize(at + (n + kBlockSize - 1) / kBlockSize * kBlockSize);
  char* out = statement.data() + at;
  const char* in = piece.data();
  // Loaded from the line and stored once: a load of bytes just stored would wait for them.
  for (std::size_t i = 0; i < n; i += kBlockSize) {
    for (std::size_t k = i; k < i + kBlockSize; k += 16)
      store16(out + k, normalized16(load16(in + k)));
  }
  statement.resize(at + n);
}

// Where a statement's text begins: at its first non-blank character `first`, after a label.
std::size_t afterLabel(std::string_view code, std::size_t first) {
  std::size_t i = first;
  while (i < code.size() && code[i] >= '0' && code[i] <= '9') ++i;
  return i == first ? first : skipBlanksAndTabs(code, i);
}

// Whether a plain statement may be passed over: with -F only when it holds no FUNCTION name
// in front of a "(" and ends on its first line.
bool holdsNoReference(const FreeFormReading& f, std::string_view piece, bool goesOn) {
  return f.functionSearch == nullptr ||
         (!goesOn && !mayHoldFunctionReference(*f.functionSearch, piece));
}

// Passes over the lines ahead that hold plain statements in the usual form, as the reading
// below would: lines that lie in the buffer, of at most the masks' step, whose only mark may be
// the "!" of a comment; a statement's first line without label, its continuation lines any.
// The first other line is left in f.heldLine for the reading below, f.heldContinues telling
// that it goes on a plain statement. At the end of the file nothing is held.
void passPlainLines(ReadingState& r, LineOutput& console) {
  FreeFormReading& f = r.freeForm;
  bool continues = false;  // the line read goes on a plain statement passed over
  // With -F a statement that goes on is kept (holdsNoReference): known before its words.
  const bool keepsContinued = f.functionSearch != nullptr;
  for (;;) {
    std::string_view line;
    if (!readSourceLine(r, console, line)) {
      f.atEnd = true;
      return;
    }
    ++f.linesRead;
    if (!line.empty() && line[0] == '#') continue;
    const LineMasks lm = lineMasks(r, line);
    if (lm.buffer != nullptr && line.size() <= lm.bits) {
      const CodeMasks masks = masksAt(lm, line.data());
      const std::uint64_t marks = masks.marks & firstBytes(line.size());
      // The code ends at a "!" that comes before any other mark, or with the line.
      const std::size_t at = marks == 0 ? line.size() : lowestBit(marks);
      const std::uint64_t text = masks.text & firstBytes(at);
      if (at == line.size() || line[at] == '!') {
        if (text == 0) continue;  // a comment line
        const std::size_t first = lowestBit(text);
        std::size_t last = pastHighestBit(text);
        const bool goesOn = line[last - 1] == '&';
        if (continues) {
          r.currentLineNumber = f.linesRead;
          continues = goesOn;
          continue;
        }
        if (goesOn) --last;
        const char c = line[first];
        if (first < last && (c < '0' || c > '9') && !(goesOn && keepsContinued)) {
          const std::string_view piece = line.substr(first, last - first);
          f.firstWordLength = std::min(leadingNameLength(piece.data()), piece.size());
          if (isPlainFreeFormStatement(piece, f.firstWordLength, goesOn) &&
              holdsNoReference(f, piece, goesOn)) {
            r.currentLineNumber = f.linesRead;
            continues = goesOn;
            continue;
          }
        }
      }
    }
    f.heldLine = line;
    f.holdsLine = true;
    f.heldContinues = continues;
    return;
  }
}

}  // namespace

bool nextFreeFormStatement(ReadingState& r, LineOutput& console) {
  FreeFormReading& f = r.freeForm;
  std::string& statement = r.statement;
  statement.resize(kTextStart);
  std::memcpy(statement.data(), "      ", kTextStart);
  bool continued = false;  // the statement goes on at the next line that is not a comment line
  char delimiter = 0;      // of a character constant open across the join
  bool passing = false;    // the statement is plain: read to its end, but not kept
  for (;;) {
    if (f.passOverPlain && !continued && !passing && !f.holdsRest && !f.holdsLine && !f.atEnd) {
      passPlainLines(r, console);
      if (f.holdsLine && f.heldContinues) continued = passing = true;
    }
    std::string_view line;
    const bool freshLine = !f.holdsRest;
    if (f.holdsRest) {
      line = f.rest;
      f.holdsRest = false;
    } else if (f.holdsLine) {
      line = f.heldLine;  // counted, and no "#" line
      f.holdsLine = false;
    } else {
      if (f.atEnd || !readSourceLine(r, console, line)) {
        // A statement still continued at the end of the file is handed over as it stands.
        f.atEnd = true;
        if (!continued) return false;
        statement.resize(kTextStart + endOfText(std::string_view(statement).substr(kTextStart)));
        return statement.size() > kTextStart;
      }
      ++f.linesRead;
      if (!line.empty() && line[0] == '#') continue;
    }

    const LineCode lineCode = scanCode(line, delimiter, lineMasks(r, line));
    const CodeEnd& end = lineCode.end;
    const std::string_view code = line.substr(0, end.at);
    const std::size_t first = lineCode.first;
    if (first == code.size() && freshLine && !end.semicolon) continue;  // a comment line
    if (end.semicolon) {
      f.rest = line.substr(end.at + 1);
      f.holdsRest = true;
    }
    std::size_t last = lineCode.last;
    const bool goesOn = !end.semicolon && last > first && code[last - 1] == '&';
    if (goesOn) --last;

    // A continuation line goes on after its first "&", or else from its first column; the
    // first piece of a statement after its label.
    std::size_t from = first;
    const bool noText = statement.size() <= kTextStart && !passing;
    if (!continued) {
      from = afterLabel(code, first);
    } else {
      from = first < last && code[first] == '&' ? first + 1 : 0;
      if (noText) from = skipBlanksAndTabs(code, from);
    }
    if (from < last) {
      if (noText) {
        const std::string_view piece = code.substr(from, last - from);
        f.firstWordLength = std::min(leadingNameLength(piece.data()), piece.size());
        const bool plain =
            f.passOverPlain && isPlainFreeFormStatement(piece, f.firstWordLength, goesOn);
        passing = plain && holdsNoReference(f, piece, goesOn);
        f.referencesOnly = plain && !passing;
        if (r.notesLines && !passing) r.statementLines.clear();
      }
      if (!passing) {
        if (r.notesLines) r.statementLines.push_back({statement.size(), f.linesRead});
        appendNormalized(statement, code.substr(from, last - from));
      }
    }
    r.currentLineNumber = f.linesRead;

    if (goesOn) {
      continued = true;
      delimiter = end.delimiter;
      continue;
    }
    if (passing) {
      // The next statement begins.
      passing = false;
      continued = false;
      delimiter = 0;
      continue;
    }
    // Only an empty last piece leaves blanks at the end.
    if (from >= last) {
      while (statement.size() > kTextStart && statement.back() == ' ') statement.pop_back();
    }
    if (statement.size() > kTextStart) return true;
    // A statement without text: the next one begins.
    continued = false;
    delimiter = 0;
  }
}

}  // namespace callmap
