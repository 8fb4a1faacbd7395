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

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scanner/scope_table.h"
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
#include "scanner/statement_text.h"
#include "scanner/type_names.h"

namespace callmap {
namespace {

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
std::size_t headAt(const RunContext& ctx) {
  if (ctx.reading.form != SourceForm::kFixed) return kTextStart;
  const std::string_view text = std::string_view(ctx.reading.sourceLine).substr(0, kLastTextColumn);
  const std::size_t at = text.find_first_not_of(' ', kTextStart);
  if (at == npos) return kTextStart;
  return at + declarationPrefixLength(text.substr(at));
}

bool beginsWithTypeWord(const std::string& line, std::size_t at, bool fixedForm) {
  for (std::string_view typeWord : kTypeNameTable) {
    if (fixedForm ? line.compare(at, typeWord.size(), typeWord) == 0 : line.find(typeWord) == at) {
      return true;
    }
  }
  return false;
}

// Whether "FUNCTION " begins at offset i of the line once it is in capitals; the columns after
// the line's text count as blanks.
bool beginsFunctionKeyword(std::string_view text, std::size_t i) {
  for (std::size_t k = 0; k < kFunctionKeyword.size(); ++k) {
    const char c = i + k < text.size() ? toCapital(text[i + k]) : ' ';
    if (c != kFunctionKeyword[k]) return false;
  }
  return true;
}

// Whether "FUNCTION " begins in columns 1 to 24 once the line is in capitals: a quick test on the
// line where it lies, which passes over nearly every line before it is copied into sourceLine.
// Up to 33 bytes are loaded from text.data(), which the read buffer's slack or the 80 bytes of
// sourceLine hold.
bool mayBeginFunctionKeyword(std::string_view text) {
  if (text.size() < 2) return false;
  // Candidates: "F" or "f" followed by "U" or "u", the "U" within the text.
  const std::size_t limit = std::min(kLastFunctionKeywordColumn, text.size() - 1);
#if defined(__SSE2__)
  // A byte is "f" with the 0x20 bit set only when it is "F" or "f"; the same for "u".
  const char* p = text.data();
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const auto columnsOf = [&](const char* at, char small) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, caseBit), _mm_set1_epi8(small))));
  };
  std::uint32_t candidates = (columnsOf(p, 'f') | columnsOf(p + 16, 'f') << 16) &
                             (columnsOf(p + 1, 'u') | columnsOf(p + 17, 'u') << 16);
  candidates &= (std::uint32_t{1} << limit) - 1;
  for (; candidates != 0; candidates &= candidates - 1) {
    if (beginsFunctionKeyword(text, static_cast<std::size_t>(std::countr_zero(candidates)))) {
      return true;
    }
  }
  return false;
#else
  for (std::size_t i = 0; i < limit; ++i) {
    if (beginsFunctionKeyword(text, i)) return true;
  }
  return false;
#endif
}

// The first tests of a declaration line (no comment line, "FUNCTION " by column 24, a "("), on the
// line's text as read, so that most lines are passed over before they are copied into sourceLine.
bool mayHoldFunctionHead(std::string_view text) {
  if (!text.empty() && isHistoricalComment(text[0])) return false;
  return mayBeginFunctionKeyword(text) && text.find('(') != std::string_view::npos;
}

// Puts the line's text into sourceLine, blank-filled to 80 columns (only the blanks when the
// text lies there already).
void fillSourceLine(std::string& sourceLine, std::string_view text) {
  sourceLine.resize(kSourceLineWidth);
  if (text.data() != sourceLine.data()) std::memcpy(sourceLine.data(), text.data(), text.size());
  std::memset(sourceLine.data() + text.size(), ' ', kSourceLineWidth - text.size());
}

// The FUNCTION head test of a line that is no comment line: stores its name and returns true
// when the line holds a FUNCTION declaration.
bool examineFunctionHead(RunContext& ctx) {
  const std::string_view text = ctx.reading.lineText;
  if (text.find('(') == std::string_view::npos) return false;
  // The declaration tests and the error report see the 80-column line.
  std::string& line = ctx.reading.sourceLine;
  fillSourceLine(line, text);
  capitalize(line.data(), kLastTextColumn);

  // "FUNCTION " must begin by column 24; with --fixed-form, within the same 18 columns
  // counted from the head.
  const std::size_t head = headAt(ctx);
  const std::size_t k = line.find(kFunctionKeyword);
  const bool fixedForm = ctx.reading.form == SourceForm::kFixed;
  const std::size_t earliest = fixedForm ? head : 0;
  if (k < earliest || k > head + (kLastFunctionKeywordColumn - kTextColumn)) return false;
  if (k > head && !beginsWithTypeWord(line, head, fixedForm)) return false;

  std::size_t p = k + kFunctionKeyword.size();
  while (p < kLastTextColumn && line[p] == ' ') ++p;
  if (p >= kLastTextColumn) reportFunctionNameNotFound(ctx);
  std::size_t q = p;
  while (q < kLastTextColumn && line[q] != ' ' && line[q] != '(') ++q;
  if (q >= kLastTextColumn) reportFunctionNameNotFound(ctx);
  if (q == p) return false;  // "(" right after the keyword: no name, no declaration
  storeFunctionName(ctx, std::string_view(line).substr(p, q - p));
  return true;
}

void examineFunctionLine(RunContext& ctx) {
  if (classifyLine(ctx.reading) == LineKind::kComment) return;
  examineFunctionHead(ctx);
}

// Where the lines of a fixed-form file stand among its program units, as far as the pre-pass
// needs to know.
struct FixedFormUnits {
  std::int32_t interfaceDepth = 0;  // the interface blocks open around the line
  bool inFunction = false;          // the last declaration line was a FUNCTION's
  std::string text;                 // the line's text from column 7, in capitals, trimmed
};

// A line by the fixed-form rules: its text ends at column 72, a FUNCTION head inside an
// interface block is no declaration, and an ENTRY line in a FUNCTION declares a FUNCTION name.
// Each line is still examined by itself; only an initial line can open or close a block, begin
// a unit or be an ENTRY statement.
void examineFixedFormFunctionLine(RunContext& ctx, FixedFormUnits& units) {
  ReadingState& r = ctx.reading;
  const LineKind kind = classifyLine(r);  // also cuts off the trailing comment
  if (kind == LineKind::kComment) return;
  r.lineText = r.lineText.substr(0, std::min(r.lineText.size(), kLastTextColumn));
  if (kind == LineKind::kInitial) {
    std::string& text = units.text;
    text.assign(r.lineText.substr(std::min(r.lineText.size(), kTextStart)));
    capitalize(text.data(), text.size());
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    text.erase(text.find_last_not_of(' ') + 1);
    if (opensInterface(text)) {
      ++units.interfaceDepth;
      return;
    }
    if (units.interfaceDepth > 0) {
      if (closesInterface(text)) --units.interfaceDepth;
      return;
    }
    if (const std::string_view entry = entryName(text); !entry.empty()) {
      if (units.inFunction) storeFunctionName(ctx, entry);
      return;
    }
    const std::string_view unit = std::string_view(text).substr(declarationPrefixLength(text));
    if (wordIs(unit, 0, "SUBROUTINE") || wordIs(unit, 0, "PROGRAM")) units.inFunction = false;
  }
  if (units.interfaceDepth > 0) return;
  if (examineFunctionHead(ctx)) units.inFunction = true;
}

// Every FUNCTION declaration counts, and an ENTRY statement after a FUNCTION's declaration.
void listFreeFormFunctionNames(RunContext& ctx, FunctionAliases& aliases) {
  ctx.reading.freeForm = FreeFormReading{};
  aliases.depth = 0;
  aliases.generic = -1;
  aliases.inType = false;
  bool inFunction = false;
  while (nextFreeFormStatement(ctx)) {
    const std::string_view text = std::string_view(ctx.reading.statement).substr(kTextStart);
    noteFunctionAliases(aliases, text);
    const DeclarationHead head = declaredHead(text, ctx.reading.freeForm.firstWordLength);
    if (head.found) {
      inFunction = head.kind == kFunctionEntry;
      if (inFunction) storeFunctionName(ctx, head.name);
    } else if (inFunction) {
      if (const std::string_view entry = entryName(text); !entry.empty()) {
        storeFunctionName(ctx, entry);
      }
    }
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
  FunctionAliases aliases;
  for (const std::string& fileName : ctx.sources.fileNames) {
    r.currentFileName = blankFilled(fileName, kNameWidth);
    r.form = sourceFormOf(ctx, fileName);
    r.currentLineNumber = 0;
    r.openDelimiter = 0;
    openSource(ctx, fileName);
    if (r.form == SourceForm::kFree) {
      listFreeFormFunctionNames(ctx, aliases);
      closeLineReader(r.file);
      continue;
    }
    // By the historical rules each line is examined by itself, so the lines without the letters
    // "FU" are passed over in the read buffer, only counted. The others are read where they
    // lie, and most of them passed over there.
    const bool historical = r.form == SourceForm::kHistorical;
    FixedFormUnits units;
    for (;;) {
      if (historical) r.currentLineNumber += skipLinesWithoutPair(r.file, 'F', 'U');
      std::string_view text;
      if (!readSourceLine(ctx, r.file, text)) break;
      r.lineText = text.substr(0, kSourceLineWidth);
      ++r.currentLineNumber;
      if (historical) {
        if (mayHoldFunctionHead(r.lineText)) examineFunctionLine(ctx);
      } else {
        examineFixedFormFunctionLine(ctx, units);
      }
    }
    closeLineReader(r.file);
  }
  // Generic names and bindings that stand for a FUNCTION are FUNCTION names too.
  const auto isFunction = [&](std::string_view name) {
    return isKnownFunction(ctx.functions, name);
  };
  for (const std::string& name : functionAliasNames(aliases, isFunction)) {
    storeFunctionName(ctx, name);
  }
  buildFunctionSearch(ctx.functions.search, ctx.functions.functionTexts);
}

}  // namespace callmap
