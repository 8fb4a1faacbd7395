// The function pre-pass: by the columns-only rules every line of every source file is examined by
// itself (continuation lines are not joined), and the name of each FUNCTION declaration line
// goes into the FunctionNameList. A declaration counts only when its whole head stands on one
// line: the type word (if any) from column 7, "FUNCTION " beginning by column 24, the name, and
// a "(".
// With --fixed-form a file is read statement by statement, as the scanning pass reads it, and
// a FUNCTION name is taken wherever that pass declares a FUNCTION; not in an interface body.
// A free-form file is read statement by statement too, and every FUNCTION declaration
// counts, those in interface bodies too: a function whose body is a MODULE PROCEDURE is
// declared as a FUNCTION only there.
// In both forms the statements that hold none of the words that can change the list or the
// reading's state are passed over in the read buffer, unread (scanner/statement_skip.h): what
// is read is what the scanning pass would read, statement by statement.
#include "scanner/function_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/line_writer.h"
#include "base/run_stop.h"
#include "base/text_field.h"
#include "scanner/byte_blocks.h"
#include "scanner/fixed_form.h"
#include "scanner/free_form_reader.h"
#include "scanner/free_form_recognition.h"
#include "scanner/line_reader.h"
#include "scanner/name_list.h"
#include "scanner/scan.h"
#include "scanner/scope_table.h"
#include "scanner/source_form.h"
#include "scanner/statement_error.h"
#include "scanner/statement_reader.h"
#include "scanner/statement_skip.h"
#include "scanner/statement_text.h"
#include "scanner/type_names.h"

namespace callmap {
namespace {

[[noreturn]] void reportFunctionNameNotFound(const Scan& scan) {
  reportStatementError(scan.console, scan.reading, "FUNCTION NAME NOT FOUND",
                       scan.reading.sourceLine);
}

// The name in a 20-character field: cut to 20 characters, or whole with --unlimited.
void storeFunctionName(const Scan& scan, std::string_view name) {
  FunctionNameList& list = scan.functions;
  const bool unlimited = scan.options.unlimited;
  const std::string candidate =
      blankFilled(unlimited ? name : name.substr(0, kNameWidth), kNameWidth);
  if (list.known.contains(candidate)) return;  // the first declaration stays
  writeFree(scan.console, {candidate});
  if (list.functionNames.size() >= kFunctionNameCapacity && !unlimited) {
    stop("Maximum number of FUNCTION names exceeded");
  }
  list.known.insert(candidate);
  list.functionNames.push_back(candidate);
  list.functionTexts.emplace_back(name);
}

// Whether the first occurrence of a type word in the line begins at `at`.
bool beginsWithTypeWord(const std::string& line, std::size_t at) {
  for (std::string_view typeWord : kTypeNameTable) {
    if (line.find(typeWord) == at) return true;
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
// Up to 33 bytes are loaded from text.data(), which the slack after a line read holds.
bool mayBeginFunctionKeyword(std::string_view text) {
  if (text.size() < 2) return false;
  // Candidates: "F" or "f" followed by "U" or "u", the "U" within the text.
  const std::size_t limit = std::min(kLastFunctionKeywordColumn, text.size() - 1);
  std::uint32_t candidates =
      foldedPairMask16(text.data(), 'F', 'U') | foldedPairMask16(text.data() + 16, 'F', 'U') << 16;
  candidates &= (std::uint32_t{1} << limit) - 1;
  for (; candidates != 0; candidates &= candidates - 1) {
    if (beginsFunctionKeyword(text, static_cast<std::size_t>(std::countr_zero(candidates)))) {
      return true;
    }
  }
  return false;
}

// The first tests of a declaration line (no comment line, "FUNCTION " by column 24, a "("), on the
// line's text as read, so that most lines are passed over before they are copied into sourceLine.
bool mayHoldFunctionHead(std::string_view text) {
  if (!text.empty() && isColumnOneComment(text[0])) return false;
  return mayBeginFunctionKeyword(text) && text.find('(') != std::string_view::npos;
}

// Copies the line's text into sourceLine, blank-filled to 80 columns.
void fillSourceLine(std::string& sourceLine, std::string_view text) {
  sourceLine.resize(kSourceLineWidth);
  std::memcpy(sourceLine.data(), text.data(), text.size());
  std::memset(sourceLine.data() + text.size(), ' ', kSourceLineWidth - text.size());
}

// A line that mayHoldFunctionHead lets through: no comment line, and one that holds a "(".
void examineFunctionLine(const Scan& scan) {
  // The declaration tests and the error report see the 80-column line.
  std::string& line = scan.reading.sourceLine;
  fillSourceLine(line, scan.reading.lineText);
  capitalize(line.data(), kLastTextColumn);

  // "FUNCTION " must begin by column 24; after column 7, a type word must begin there.
  const std::size_t k = line.find(kFunctionKeyword);
  if (k == npos || k >= kLastFunctionKeywordColumn) return;
  if (k > kTextStart && !beginsWithTypeWord(line, kTextStart)) return;

  std::size_t p = k + kFunctionKeyword.size();
  while (p < kLastTextColumn && line[p] == ' ') ++p;
  if (p >= kLastTextColumn) reportFunctionNameNotFound(scan);
  std::size_t q = p;
  while (q < kLastTextColumn && line[q] != ' ' && line[q] != '(') ++q;
  if (q >= kLastTextColumn) reportFunctionNameNotFound(scan);
  if (q == p) return;  // "(" right after the keyword: no name, no declaration
  storeFunctionName(scan, std::string_view(line).substr(p, q - p));
}

// What a declaration head, or an ENTRY statement after a FUNCTION's, adds to the list; the
// fixed-form and the free-form statement readers share it.
void noteStatement(const Scan& scan, const DeclarationHead& head, std::string_view text,
                   bool& inFunction) {
  if (head.found) {
    inFunction = head.kind == kFunctionEntry;
    if (inFunction) storeFunctionName(scan, head.name);
  } else if (inFunction) {
    if (const std::string_view entry = entryName(text); !entry.empty()) {
      storeFunctionName(scan, entry);
    }
  }
}

// The words of the statements that may change the fixed-form pre-pass's list or state:
// FUNCTION and INTERFACE (which opens and closes an interface block); after a FUNCTION's head
// also ENTRY, SUBROUTINE and PROGRAM (which end the FUNCTION). Each by three of its letters
// (statement_skip.h): FUN, RFA, TRY, UBR, OGR.
constexpr WordParts kHeadWords = {{{{{'F', 'U', 'N'}, 0}, {{'R', 'F', 'A'}, 1}}}, 2};
constexpr WordParts kHeadAndEntryWords = {{{{{'F', 'U', 'N'}, 0},
                                            {{'R', 'F', 'A'}, 1},
                                            {{'T', 'R', 'Y'}, 2},
                                            {{'U', 'B', 'R'}, 1},
                                            {{'O', 'G', 'R'}, 1}}},
                                          5};

// By the fixed-form rules the statements are read whole, as the scanning pass reads them, and
// a FUNCTION name is taken wherever the scanning pass declares a FUNCTION (the head may then
// run over continuation lines, and nothing past column 72 counts); nothing inside an interface
// block counts, and an ENTRY statement after a FUNCTION's declaration declares a FUNCTION name.
void listFixedFormFunctionNames(const Scan& scan, PrePassReading reading) {
  ReadingState& r = scan.reading;
  beginStatements(r);
  std::int32_t interfaceDepth = 0;
  bool inFunction = false;
  std::string scratch;
  while (nextStatement(r, scan.console)) {
    const std::string_view text = std::string_view(r.statement).substr(kTextStart);
    if (!withinInterfaceBlock(text, interfaceDepth)) {
      noteStatement(scan, fixedFormDeclarationHead(scan), text, inFunction);
    }
    // The statements ahead that hold none of the words that could change the list or the
    // state (the interface depth, a FUNCTION's ENTRY statements) are passed over unread.
    const WordParts& words = inFunction ? kHeadAndEntryWords : kHeadWords;
    std::int32_t lines = 0;
    if (reading == PrePassReading::kEveryStatement || !r.holdsInitialLine ||
        !skipIdleStatements(r.file, r.lineText, words, scratch, lines)) {
      continue;
    }
    // The first line of the next statement that may hold one, read as nextStatement reads it.
    if (!readSourceLine(r, scan.console, r.lineText)) break;
    if (r.lineText.size() > kSourceLineWidth)
      r.lineText.remove_suffix(r.lineText.size() - kSourceLineWidth);
    r.currentLineNumber += lines + 1;
    classifyFixedFormLine(r);
  }
}

// Free form: FUNCTION, INTERFACE and TYPE (a derived type's bindings and generic names stand
// for FUNCTIONs too); after a FUNCTION's head also ENTRY, SUBROUTINE and PROGRAM.
constexpr WordParts kFreeFormHeadWords = {
    {{{{'F', 'U', 'N'}, 0}, {{'R', 'F', 'A'}, 1}, {{'T', 'Y', 'P'}, 1}}}, 3};
constexpr WordParts kFreeFormHeadAndEntryWords = {{{{{'F', 'U', 'N'}, 0},
                                                    {{'R', 'F', 'A'}, 1},
                                                    {{'T', 'Y', 'P'}, 1},
                                                    {{'T', 'R', 'Y'}, 2},
                                                    {{'U', 'B', 'R'}, 1},
                                                    {{'O', 'G', 'R'}, 1}}},
                                                  6};

// The lines are searched for four letters at once: F, Y, B and G.
static_assert(splitLetterCount(kHeadAndEntryWords) <= kMaxSplitLetters);
static_assert(splitLetterCount(kFreeFormHeadAndEntryWords) <= kMaxSplitLetters);

// Every FUNCTION declaration counts, and an ENTRY statement after a FUNCTION's declaration.
void listFreeFormFunctionNames(const Scan& scan, FunctionAliases& aliases, PrePassReading reading) {
  ReadingState& r = scan.reading;
  r.freeForm = FreeFormReading{};
  aliases.depth = 0;
  aliases.generic = -1;
  aliases.inType = false;
  bool inFunction = false;
  while (nextFreeFormStatement(r, scan.console)) {
    const std::string_view text = std::string_view(r.statement).substr(kTextStart);
    noteFunctionAliases(aliases, text, r.freeForm.firstWordLength);
    noteStatement(scan, declaredHead(text, r.freeForm.firstWordLength), text, inFunction);
    // Outside interface blocks and type definitions, where every statement may count, the
    // statements ahead that hold none of the words are passed over unread, from a line that
    // begins a statement.
    if (reading == PrePassReading::kEveryStatement || aliases.depth != 0 || aliases.inType ||
        r.freeForm.holdsRest || r.freeForm.atEnd) {
      continue;
    }
    std::int32_t lines = 0;
    if (skipIdleFreeFormStatements(
            r.file, inFunction ? kFreeFormHeadAndEntryWords : kFreeFormHeadWords, lines)) {
      r.freeForm.linesRead += lines;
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

void listFunctionNames(const Scan& scan, PrePassReading reading) {
  writeFree(scan.console, {"Listing all FUNCTION names."});
  scan.functions = FunctionNameList{};
  ReadingState& r = scan.reading;
  FunctionAliases aliases;
  const LineReadAhead ahead(r.file, scan.workDir, scan.fileNames);
  for (const std::string& fileName : scan.fileNames) {
    r.currentFileName = blankFilled(shownFileName(scan, fileName), kNameWidth);
    r.form = sourceFormOf(scan.options.fixedForm, fileName);
    r.currentLineNumber = 0;
    r.openDelimiter = 0;
    openSource(r.file, scan.workDir / fileName, scan.console, r.currentFileName);
    if (r.form != SourceForm::kColumnsOnly) {
      if (r.form == SourceForm::kFree) {
        listFreeFormFunctionNames(scan, aliases, reading);
      } else {
        listFixedFormFunctionNames(scan, reading);
      }
      closeLineReader(r.file);
      continue;
    }
    // By the columns-only rules each line is examined by itself, so the lines without the letters
    // "FU" are passed over in the read buffer, only counted. The others are read where they
    // lie, and most of them passed over there.
    for (;;) {
      r.currentLineNumber += skipLinesWithoutPair(r.file, 'F', 'U');
      std::string_view text;
      if (!readSourceLine(r, scan.console, text)) break;
      r.lineText = text.substr(0, kSourceLineWidth);
      ++r.currentLineNumber;
      if (mayHoldFunctionHead(r.lineText)) examineFunctionLine(scan);
    }
    closeLineReader(r.file);
  }
  // Generic names and bindings that stand for a FUNCTION are FUNCTION names too.
  const auto isFunction = [&](std::string_view name) {
    return isKnownFunction(scan.functions, name);
  };
  for (const std::string& name : functionAliasNames(aliases, isFunction)) {
    storeFunctionName(scan, name);
    scan.scopes.aliasNames.insert(std::string(withoutTrailingBlanks(
        scan.options.unlimited ? name : std::string_view(name).substr(0, kNameWidth))));
  }
  buildFunctionSearch(scan.functions.search, scan.functions.functionTexts);
}

}  // namespace callmap
