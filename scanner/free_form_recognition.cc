#include "scanner/free_form_recognition.h"

#include <string_view>

#include "driver/run_context.h"
#include "scanner/free_form_text.h"
#include "scanner/function_names.h"
#include "scanner/recognition.h"
#include "scanner/source_form.h"

namespace callmap {
namespace {

// Whether the rest of the text from `i` is empty or a blank and one name.
bool nameOrNothing(std::string_view text, std::size_t i) {
  if (i >= text.size()) return true;
  if (text[i] != ' ') return false;
  const std::size_t name = skipBlanks(text, i);
  return name + wordAt(text, name).size() == text.size();
}

// INTERFACE, INTERFACE followed by a generic name or specification, or ABSTRACT INTERFACE.
bool opensInterface(std::string_view text) {
  std::size_t i = 0;
  if (wordIs(text, 0, "ABSTRACT")) {
    i = skipBlanks(text, 8);
    if (i == 8 || !wordIs(text, i, "INTERFACE")) return false;
    return i + 9 == text.size();
  }
  if (!wordIs(text, i, "INTERFACE")) return false;
  if (text.size() == 9) return true;
  const std::size_t next = skipBlanks(text, 9);
  return next > 9 && next < text.size() && isLetter(text[next]);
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

// Inside an interface block only the interface blocks themselves count.
void followInterfaces(FreeFormPlace& place, std::string_view text) {
  if (opensInterface(text)) {
    ++place.interfaceDepth;
  } else if (closesInterface(text)) {
    --place.interfaceDepth;
  }
}

}  // namespace

void examineFreeFormStatement(RunContext& ctx) {
  const std::string_view text = std::string_view(ctx.reading.statement).substr(kTextColumn - 1);
  FreeFormPlace& place = ctx.recognition.freeForm;
  if (place.interfaceDepth > 0) {
    followInterfaces(place, text);
    return;
  }
  if (opensInterface(text)) {
    place.interfaceDepth = 1;
    return;
  }
  if (endsRoutine(text)) {
    place.inRoutine = false;
    return;
  }

  DeclarationHead head = declarationHead(text);
  if (!head.found) {
    head.name = moduleProcedureName(text);
    head.found = !head.name.empty();
    if (head.found && isKnownFunction(ctx.functions, head.name)) head.kind = kFunctionEntry;
  }
  if (head.found) {
    declareRoutine(ctx, head.kind, head.name);
    place.inRoutine = true;
    // The declaration's own name is in its block, so only other functions count here.
    if (!ctx.recognition.skipCalls) recognizeFreeFormFunctionReferences(ctx, text);
    return;
  }

  if (!place.inRoutine || ctx.recognition.skipCalls) return;
  recognizeFreeFormReferences(ctx, text);
}

}  // namespace callmap
