#include "scanner/free_form_recognition.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "scanner/function_names.h"
#include "scanner/recognition.h"
#include "scanner/scan.h"
#include "scanner/scope_table.h"
#include "scanner/source_form.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Whether the rest of the text from `i` is empty or a blank and one name.
bool nameOrNothing(std::string_view text, std::size_t i) {
  if (i >= text.size()) return true;
  if (text[i] != ' ') return false;
  const std::size_t name = skipBlanks(text, i);
  return name + wordAt(text, name).size() == text.size();
}

// INTERFACE, INTERFACE followed by a generic name, OPERATOR(...) and the like, or ABSTRACT
// INTERFACE.
bool opensInterface(std::string_view text) {
  std::size_t i = 0;
  constexpr std::size_t kAbstract = kAbstractKeyword.size();
  constexpr std::size_t kInterface = kInterfaceKeyword.size();
  if (wordIs(text, 0, kAbstractKeyword)) {
    i = skipBlanks(text, kAbstract);
    if (i == kAbstract || !wordIs(text, i, kInterfaceKeyword)) return false;
    return i + kInterface == text.size();
  }
  if (!wordIs(text, i, kInterfaceKeyword)) return false;
  if (text.size() == kInterface) return true;
  const std::size_t next = skipBlanks(text, kInterface);
  return next > kInterface && next < text.size() && isCapitalLetter(text[next]);
}

// The word after a leading END, with or without a blank between them (END IF, ENDIF), or
// empty; `end` is set past it. A name such as ENDX gives X, which is no keyword.
std::string_view wordAfterEnd(std::string_view text, std::size_t& end) {
  if (!text.starts_with("END")) return {};
  const std::size_t i = skipBlanks(text, 3);
  const std::string_view word = wordAt(text, i);
  end = i + word.size();
  return word;
}

bool closesInterface(std::string_view text) {
  std::size_t end = 0;
  return wordAfterEnd(text, end) == "INTERFACE" && endsOrBlank(text, end);
}

}  // namespace

bool withinInterfaceBlock(std::string_view text, std::int32_t& depth) {
  if (opensInterface(text)) {
    ++depth;
    return true;
  }
  if (depth == 0) return false;
  if (closesInterface(text)) --depth;
  return true;
}

std::string_view entryName(std::string_view text) {
  constexpr std::size_t kEntry = kEntryKeyword.size();
  if (!wordIs(text, 0, kEntryKeyword) || text.size() < kEntry + 2 || text[kEntry] != ' ') return {};
  const std::size_t name = skipBlanks(text, kEntry);
  return name < text.size() && isCapitalLetter(text[name]) ? wordAt(text, name)
                                                           : std::string_view{};
}

namespace {

// END alone, END PROGRAM, SUBROUTINE, FUNCTION or PROCEDURE; MODULE name, SUBMODULE (...) name
// and BLOCK DATA.
bool endsRoutine(std::string_view text) {
  if (text == "END") return true;
  std::size_t end = 0;
  const std::string_view ended = wordAfterEnd(text, end);
  if (ended == "PROGRAM" || ended == "SUBROUTINE" || ended == "FUNCTION" || ended == "PROCEDURE")
    return nameOrNothing(text, end);
  if (wordIs(text, 0, "MODULE")) {
    return text.size() > 6 && text[6] == ' ' && nameOrNothing(text, 6) &&
           skipBlanks(text, 6) < text.size();
  }
  if (wordIs(text, 0, "SUBMODULE")) {
    const std::size_t parent = skipBlanks(text, 9);
    if (parent >= text.size() || text[parent] != '(') return false;
    const std::size_t close = closingParenthesis(text, parent);
    if (close == std::string_view::npos) return false;
    const std::size_t name = skipBlanks(text, close);
    return name < text.size() && name + wordAt(text, name).size() == text.size();
  }
  if (wordIs(text, 0, "BLOCKDATA")) return nameOrNothing(text, 9);
  if (wordIs(text, 0, "BLOCK")) {
    const std::size_t data = skipBlanks(text, 5);
    return data > 5 && wordIs(text, data, "DATA") && nameOrNothing(text, data + 4);
  }
  return false;
}

// What a statement's first word may make of it.
enum class Opening {
  kOther,      // an assignment or any other statement: only function references
  kInterface,  // INTERFACE, ABSTRACT
  kEnd,        // a word beginning with END
  kUnit,       // MODULE, SUBMODULE, BLOCK, BLOCKDATA
  kHead,       // PROGRAM, SUBROUTINE, FUNCTION, a prefix or a type
  kCall,       // CALL, IF
  kEntry,      // ENTRY
};

struct OpeningWord {
  std::string_view word;
  Opening opening;
};

constexpr OpeningWord kOpeningWords[] = {
    {"ABSTRACT", Opening::kInterface}, {"INTERFACE", Opening::kInterface},
    {"MODULE", Opening::kUnit},        {"SUBMODULE", Opening::kUnit},
    {"BLOCK", Opening::kUnit},         {"BLOCKDATA", Opening::kUnit},
    {"PROGRAM", Opening::kHead},       {"SUBROUTINE", Opening::kHead},
    {"FUNCTION", Opening::kHead},      {"RECURSIVE", Opening::kHead},
    {"PURE", Opening::kHead},          {"IMPURE", Opening::kHead},
    {"ELEMENTAL", Opening::kHead},     {"NON_RECURSIVE", Opening::kHead},
    {"INTEGER", Opening::kHead},       {"REAL", Opening::kHead},
    {"DOUBLE", Opening::kHead},        {"DOUBLEPRECISION", Opening::kHead},
    {"DOUBLECOMPLEX", Opening::kHead}, {"COMPLEX", Opening::kHead},
    {"LOGICAL", Opening::kHead},       {"CHARACTER", Opening::kHead},
    {"TYPE", Opening::kHead},          {"CLASS", Opening::kHead},
    {"CALL", Opening::kCall},          {"IF", Opening::kCall},
    {"ENTRY", Opening::kEntry},
};

// No two of the words share their first letter and their length: the pair picks the one
// word a first word can be, so that most statements take a single look-up.
constexpr std::size_t kMaxOpeningLength = 15;

constexpr std::size_t openingSlot(char first, std::size_t length) {
  return static_cast<std::size_t>(first - 'A') * (kMaxOpeningLength + 1) + length;
}

constexpr auto kOpeningSlots = [] {
  std::array<std::uint8_t, 26 * (kMaxOpeningLength + 1)> slots{};
  for (std::size_t k = 0; k < std::size(kOpeningWords); ++k) {
    const std::string_view word = kOpeningWords[k].word;
    std::uint8_t& slot = slots[openingSlot(word[0], word.size())];
    if (slot != 0 || word.size() > kMaxOpeningLength) throw "two opening words share a slot";
    slot = static_cast<std::uint8_t>(k + 1);
  }
  return slots;
}();

Opening openingOf(std::string_view word) {
  if (word.size() >= 3 && word.starts_with("END")) return Opening::kEnd;
  if (word.empty() || word.size() > kMaxOpeningLength || !isCapitalLetter(word[0]))
    return Opening::kOther;
  const std::uint8_t slot = kOpeningSlots[openingSlot(word[0], word.size())];
  if (slot == 0 || kOpeningWords[slot - 1].word != word) return Opening::kOther;
  return kOpeningWords[slot - 1].opening;
}

// Stores or refuses the declaration the statement makes, if any.
bool declares(const Scan& scan, std::string_view text) {
  DeclarationHead head = declarationHead(text);
  if (!head.found) {
    head.name = moduleProcedureName(text);
    if (head.name.empty()) return false;
    head.found = true;
    if (isKnownFunction(scan.functions, head.name)) head.kind = kFunctionEntry;
  }
  declareRoutine(scan, head.kind, storageName(scan.scopes, head.name));
  if (!scan.recognition.skipCalls) noteRoutineStored(scan.scopes, scan.routines.routineCount);
  scan.recognition.freeForm.inRoutine = true;
  // The declaration's own name is in its block, so only other functions count here, even
  // where a function's references of its own name are stored.
  if (!passesOverReferences(scan.recognition, scan.sites)) {
    const bool ownReferences = std::exchange(scan.recognition.ownReferences, false);
    recognizeFreeFormFunctionReferences(scan, text);
    scan.recognition.ownReferences = ownReferences;
  }
  return true;
}

// Where a construct name's statement begins ("NAME: IF (...) CALL ..."), or npos.
std::size_t afterConstructName(std::string_view text, std::string_view word) {
  if (word.empty()) return std::string_view::npos;
  const std::size_t colon = skipBlanks(text, word.size());
  if (colon >= text.size() || text[colon] != ':') return std::string_view::npos;
  if (colon + 1 < text.size() && text[colon + 1] == ':') return std::string_view::npos;
  return skipBlanks(text, colon + 1);
}

}  // namespace

DeclarationHead declaredHead(std::string_view text, std::size_t leading) {
  const Opening opening = openingOf(firstWord(text, leading));
  if (opening != Opening::kHead && opening != Opening::kUnit) return {};
  return declarationHead(text);
}

void examineFreeFormStatement(const Scan& scan) {
  const std::string_view text = std::string_view(scan.reading.statement).substr(kTextStart);
  FreeFormPlace& place = scan.recognition.freeForm;
  if (scan.reading.freeForm.referencesOnly) {
    // A plain statement says nothing of scopes, declares nothing and calls nothing: the
    // declaration of the statement examined before is not its own.
    scan.scopes.declaring = -1;
    if (place.interfaceDepth == 0 && place.inRoutine &&
        !passesOverReferences(scan.recognition, scan.sites)) {
      recognizeFreeFormFunctionReferences(scan, text);
    }
    return;
  }
  noteScopeStatement(scan.scopes, text, scan.reading.freeForm.firstWordLength);
  const std::string_view word = firstWord(text, scan.reading.freeForm.firstWordLength);
  const Opening opening = openingOf(word);

  if (place.interfaceDepth > 0) {
    // Inside an interface block only the interface blocks themselves count.
    if (opening == Opening::kInterface && opensInterface(text)) ++place.interfaceDepth;
    if (opening == Opening::kEnd && closesInterface(text)) --place.interfaceDepth;
    return;
  }
  switch (opening) {
    case Opening::kInterface:
      if (opensInterface(text)) {
        place.interfaceDepth = 1;
        return;
      }
      break;
    case Opening::kEnd:
    case Opening::kUnit:
      if (endsRoutine(text)) {
        place.inRoutine = false;
        return;
      }
      if (word == "MODULE" && declares(scan, text)) return;
      break;
    case Opening::kHead:
      if (declares(scan, text)) return;
      break;
    case Opening::kEntry:
      if (const std::string_view name = entryName(text); !name.empty()) {
        if (place.inRoutine) declareEntry(scan, name);
        return;
      }
      break;
    case Opening::kOther:
    case Opening::kCall:
      break;
  }

  if (!place.inRoutine || passesOverReferences(scan.recognition, scan.sites)) return;
  // A CALL statement begins with CALL or IF, or with either after a construct name.
  const std::size_t statementStart = opening == Opening::kCall ? 0 : afterConstructName(text, word);
  if (statementStart != std::string_view::npos) recognizeFreeFormCall(scan, text, statementStart);
  recognizeFreeFormFunctionReferences(scan, text);
}

}  // namespace callmap
