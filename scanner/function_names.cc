// The function pre-pass: every line of every source file is examined by itself (continuation
// lines are not joined), and the name of each FUNCTION declaration line goes into the
// FunctionNameList. A declaration counts only when its whole head stands on one line: the type
// word (if any) from column 7, "FUNCTION " beginning by column 24, the name, and a "(".
// With --fixed-form the head may be indented: the type word begins the line's text (after
// any declaration prefixes) and "FUNCTION " begins at most 17 columns after that.
// A free-form file is read statement by statement instead, and every FUNCTION declaration
// counts, those in interface bodies too: a function whose body is a MODULE PROCEDURE is
// declared as a FUNCTION only there.
#include "scanner/function_names.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/byte_scan.h"
#include "scanner/fixed_form.h"
#include "scanner/free_form_reader.h"
#include "scanner/free_form_recognition.h"
#include "scanner/line_reader.h"
#include "scanner/name_list.h"
#include "scanner/source_form.h"
#include "scanner/statement_error.h"
#include "scanner/statement_reader.h"
#include "scanner/type_names.h"

namespace callmap {
namespace {

// The column where `word` first occurs in the line, or 0.
std::size_t findInLine(const std::string& line, std::string_view word) {
  const std::size_t pos = line.find(word);
  return pos == std::string::npos ? 0 : pos + 1;
}

[[noreturn]] void reportFunctionNameNotFound(RunContext& ctx) {
  reportStatementError(ctx, "FUNCTION NAME NOT FOUND", ctx.reading.sourceLine);
}

// The name in a 20-character field: cut to 20 characters, or whole with --unlimited.
void storeFunctionName(RunContext& ctx, std::string_view name) {
  FunctionNameList& list = ctx.functions;
  const bool unlimited = ctx.options.unlimited;
  const std::string candidate =
      blankFilled(unlimited ? name : name.substr(0, kNameWidth), kNameWidth);
  if (list.known.contains(candidate)) return;  // the first declaration stays
  writeFree(ctx.console, {candidate});
  if (list.functionNames.size() >= kFunctionNameCapacity && !unlimited) {
    stop(ctx, "Maximum number of FUNCTION names exceeded");
  }
  list.known.insert(candidate);
  list.functionNames.push_back(candidate);
  list.functionTexts.emplace_back(name);
}

// Where the head of a declaration begins: column 7, or with --fixed-form the first non-blank
// column of the text after any declaration prefixes.
std::size_t headColumn(const RunContext& ctx) {
  if (ctx.reading.form != SourceForm::kFixed) return kTextColumn;
  const std::string_view text = std::string_view(ctx.reading.sourceLine).substr(0, kLastTextColumn);
  std::size_t column = text.find_first_not_of(' ', kTextColumn - 1) + 1;
  if (column == 0) return kTextColumn;
  return column + declarationPrefixLength(text.substr(column - 1));
}

bool beginsWithTypeWord(const std::string& line, std::size_t column, bool fixedForm) {
  for (std::string_view typeWord : kTypeNameTable) {
    if (fixedForm ? line.compare(column - 1, typeWord.size(), typeWord) == 0
                  : findInLine(line, typeWord) == column) {
      return true;
    }
  }
  return false;
}

// Whether "FUNCTION " begins at line[i] once the line is in capitals.
bool beginsFunctionKeyword(const char* line, std::size_t i) {
  for (std::size_t k = 0; k < kFunctionKeyword.size(); ++k) {
    if (toCapital(line[i + k]) != kFunctionKeyword[k]) return false;
  }
  return true;
}

// Whether "FUNCTION " begins in columns 1 to 24 once the line is in capitals: a quick test
// that passes over most lines before they are put into capitals. Reads the first 32 columns.
bool mayBeginFunctionKeyword(const char* line) {
#if defined(__SSE2__)
  // The columns holding "F" or "f" (the only bytes that are "f" with the 0x20 bit set), 16 at
  // a time.
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i small = _mm_set1_epi8('f');
  const auto fColumns = [&](const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, caseBit), small)));
  };
  std::uint32_t candidates = fColumns(line) | fColumns(line + 16) << 16;
  candidates &= (1u << kLastFunctionKeywordColumn) - 1;
  for (; candidates != 0; candidates &= candidates - 1) {
    if (beginsFunctionKeyword(line, static_cast<std::size_t>(std::countr_zero(candidates)))) {
      return true;
    }
  }
  return false;
#else
  static_assert(kLastFunctionKeywordColumn % 8 == 0);
  for (std::size_t word = 0; word < kLastFunctionKeywordColumn; word += 8) {
    if (!holdsLetter(loadWord(line + word), 'F')) continue;
    for (std::size_t i = word; i < word + 8; ++i) {
      if (beginsFunctionKeyword(line, i)) return true;
    }
  }
  return false;
#endif
}

// The first tests of a declaration line (no comment line, "FUNCTION " by column 24, a "("), on the
// line's text as read, so that most lines are passed over before they are copied into sourceLine.
bool mayHoldFunctionHead(std::string_view text) {
  if (!text.empty() && isHistoricalComment(text[0])) return false;
  char head[kLastFunctionKeywordColumn + 8];
  const char* first32 = text.data();
  if (text.size() < sizeof head) {
    std::memcpy(head, text.data(), text.size());
    std::memset(head + text.size(), ' ', sizeof head - text.size());
    first32 = head;
  }
  if (!mayBeginFunctionKeyword(first32)) return false;
  return text.find('(') != std::string_view::npos;
}

// Puts the line's text into sourceLine, blank-filled to 80 columns (a no-op when it is there).
void fillSourceLine(std::string& sourceLine, std::string_view text) {
  sourceLine.resize(kSourceLineWidth);
  if (text.data() != sourceLine.data()) std::memcpy(sourceLine.data(), text.data(), text.size());
  std::memset(sourceLine.data() + text.size(), ' ', kSourceLineWidth - text.size());
}

void examineFunctionLine(RunContext& ctx) {
  // By the fixed-form rules this also blanks the line's trailing comment.
  if (classifyLine(ctx.reading) == LineKind::kComment) return;
  std::string& line = ctx.reading.sourceLine;
  if (line.find('(') == std::string::npos) return;
  capitalize(line.data(), kLastTextColumn);

  // "FUNCTION " must begin by column 24; with --fixed-form, within the same 18 columns
  // counted from the head.
  const std::size_t head = headColumn(ctx);
  const std::size_t k = findInLine(line, kFunctionKeyword);
  const bool fixedForm = ctx.reading.form == SourceForm::kFixed;
  const std::size_t earliest = fixedForm ? head : 1;
  if (k < earliest || k > head + (kLastFunctionKeywordColumn - kTextColumn)) return;
  if (k > head && !beginsWithTypeWord(line, head, fixedForm)) return;

  std::size_t p = k + kFunctionKeyword.size();
  while (p <= kLastTextColumn && line[p - 1] == ' ') ++p;
  if (p > kLastTextColumn) reportFunctionNameNotFound(ctx);
  std::size_t q = p;
  while (q <= kLastTextColumn && line[q - 1] != ' ' && line[q - 1] != '(') ++q;
  if (q > kLastTextColumn) reportFunctionNameNotFound(ctx);
  if (q == p) return;  // "(" right after the keyword: no name, no declaration
  storeFunctionName(ctx, std::string_view(line).substr(p - 1, q - p));
}

void listFreeFormFunctionNames(RunContext& ctx) {
  ctx.reading.freeForm = FreeFormReading{};
  while (nextFreeFormStatement(ctx)) {
    const std::string_view name =
        declaredFunctionName(std::string_view(ctx.reading.statement).substr(kTextColumn - 1),
                             ctx.reading.freeForm.firstWordLength);
    if (!name.empty()) storeFunctionName(ctx, name);
  }
}

}  // namespace

bool isKnownFunction(const FunctionNameList& list, std::string_view name) {
  for (const std::string& text : list.functionTexts) {
    if (text == name) return true;
  }
  return false;
}

void listFunctionNames(RunContext& ctx) {
  writeFree(ctx.console, {"Listing all FUNCTION names."});
  ctx.functions = FunctionNameList{};
  ReadingState& r = ctx.reading;
  for (const std::string& fileName : ctx.sources.fileNames) {
    r.currentFileName = blankFilled(fileName, kNameWidth);
    r.form = sourceFormOf(ctx, fileName);
    r.currentLineNumber = 0;
    r.openDelimiter = 0;
    openSource(ctx, fileName);
    if (r.form == SourceForm::kFree) {
      listFreeFormFunctionNames(ctx);
      closeLineReader(r.file);
      continue;
    }
    std::string_view text;
    while (readSourceLineText(ctx, text)) {
      ++r.currentLineNumber;
      if (r.form == SourceForm::kHistorical && !mayHoldFunctionHead(text)) continue;
      fillSourceLine(r.sourceLine, text);
      examineFunctionLine(ctx);
    }
    closeLineReader(r.file);
  }
  buildFunctionSearch(ctx.functions.search, ctx.functions.functionTexts);
}

}  // namespace callmap
