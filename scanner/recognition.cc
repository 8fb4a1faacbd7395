#include "scanner/recognition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "scanner/free_form_recognition.h"
#include "scanner/scan.h"
#include "scanner/source_form.h"
#include "scanner/statement_scan.h"

namespace callmap {
namespace {

// The first four bytes of a word, as one number.
constexpr std::uint32_t headOf(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

// Every word that the tests of --fixed-form look for at the start of a statement's text, before
// its declaration tests and reference search: an interface block's, a declaration prefix, ENTRY.
// Each test needs its word whole, and each word is at least four letters long, so a text that
// begins with none of their first four letters meets none of the tests.
constexpr auto kOpeningWords = [] {
  std::array<std::string_view, std::size(kDeclarationPrefixes) + 3> words{};
  std::ranges::copy(kDeclarationPrefixes, words.begin());
  words[std::size(kDeclarationPrefixes)] = kAbstractKeyword;
  words[std::size(kDeclarationPrefixes) + 1] = kInterfaceKeyword;
  words[std::size(kDeclarationPrefixes) + 2] = kEntryKeyword;
  return words;
}();
static_assert(std::ranges::all_of(kOpeningWords, [](std::string_view w) { return w.size() >= 4; }));

// The heads of the opening words in a table of 16, each in the slot that multiplying by
// kHeadFactor puts in the top four bits, found when compiling so that no two words share one:
// a text's head is looked up with one multiplication and one comparison.
constexpr std::size_t kHeadSlots = 16;
constexpr std::size_t headSlot(std::uint32_t head, std::uint32_t factor) {
  return (head * factor) >> 28;
}
constexpr std::uint32_t kHeadFactor = [] {
  for (std::uint32_t factor = 0x9E3779B1u;; factor += 2) {
    std::array<bool, kHeadSlots> taken{};
    bool distinct = true;
    for (const std::string_view word : kOpeningWords) {
      const std::size_t slot = headSlot(headOf(word.data()), factor);
      distinct = distinct && !taken[slot];
      taken[slot] = true;
    }
    if (distinct) return factor;
  }
}();
constexpr std::array<std::uint32_t, kHeadSlots> kOpeningHeads = [] {
  std::array<std::uint32_t, kHeadSlots> heads{};  // a free slot holds 0, the head of no text
  for (const std::string_view word : kOpeningWords) {
    heads[headSlot(headOf(word.data()), kHeadFactor)] = headOf(word.data());
  }
  return heads;
}();

// One pass over the statement (markStatement) finds what the declaration and the reference
// tests look for, and most statements hold none of it.
inline void examineOnOnePass(const Scan& scan) {
  const std::string& statement = scan.reading.statement;
  const StatementMarks marks = markStatement(statement, functionSearchOf(scan));
  if (marks.foundNothing() && !mayBeginRoutineDeclaration(statement)) return;
  if (recognizeDeclaration(scan, marks)) return;
  recognizeReferences(scan, marks);
}

}  // namespace

bool mayOpenWithFixedFormWord(const std::string& statement) {
  if (statement.size() < kTextStart + 4) return false;
  const std::uint32_t head = headOf(statement.data() + kTextStart);
  return kOpeningHeads[headSlot(head, kHeadFactor)] == head;
}

void examineWholeFixedFormStatement(const Scan& scan) {
  const std::string_view text = std::string_view(scan.reading.statement).substr(kTextStart);
  // Nothing inside an interface block declares or calls; the routine holding it goes on after.
  if (withinInterfaceBlock(text, scan.recognition.interfaceDepth)) return;
  // The declaration tests see the statement without its declaration prefixes.
  if (recognizeDeclaration(scan)) return;
  if (const std::string_view name = entryName(text); !name.empty()) {
    declareEntry(scan, name);
    return;
  }
  recognizeReferences(scan);
}

void examineFixedFormStatement(const Scan& scan) {
  // Outside interface blocks, a statement that opens with none of the words of the first tests
  // is its own declaration view, and is tested as the columns-only rules test a statement.
  if (scan.recognition.interfaceDepth == 0 && !mayOpenWithFixedFormWord(scan.reading.statement)) {
    examineOnOnePass(scan);
    return;
  }
  examineWholeFixedFormStatement(scan);
}

void examineColumnsOnlyStatement(const Scan& scan) {
  examineOnOnePass(scan);
}

void examineStatement(const Scan& scan) {
  switch (scan.reading.form) {
    case SourceForm::kColumnsOnly:
      examineColumnsOnlyStatement(scan);
      return;
    case SourceForm::kFixed:
      examineFixedFormStatement(scan);
      return;
    case SourceForm::kFree:
      examineFreeFormStatement(scan);
      return;
  }
}

}  // namespace callmap
