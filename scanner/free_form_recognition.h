// Free-form recognition: what a free-form statement declares, ends, calls and refers to.
//
// - Inside an interface block (INTERFACE ... END INTERFACE, named, generic or ABSTRACT, nested
//   ones counted) nothing declares a routine or is recorded.
// - END alone, END PROGRAM, END SUBROUTINE, END FUNCTION and END PROCEDURE (with or without a
//   blank after END, with or without a name), and the statements MODULE name, SUBMODULE (...)
//   name and BLOCK DATA end the current routine: until the next declaration nothing is stored,
//   as at the start of the file. Other END statements end nothing.
// - A declaration: after any of the prefixes RECURSIVE, PURE, IMPURE, ELEMENTAL,
//   NON_RECURSIVE and MODULE and at most one type, PROGRAM, SUBROUTINE or FUNCTION and a
//   name; and MODULE PROCEDURE name, a separate module procedure's body, which is a FUNCTION
//   when the function pre-pass has found a FUNCTION of that name and a SUBROUTINE otherwise.
// - A CALL statement (free_form_references.cc) and, with -F, function references.
// Declarations pass their names whole to the NameList, which decides how they are stored and
// compared; references go through storeReference, as in fixed form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/name_list.h"

namespace callmap {

struct Scan;

// Where the statements of a free-form file stand among its program units. Each file starts
// outside any routine.
struct FreeFormPlace {
  bool inRoutine = false;           // a declaration has been met and its routine not ended
  std::int32_t interfaceDepth = 0;  // the interface blocks open around the statement
};

// Examines the finished free-form statement in scan.reading.
void examineFreeFormStatement(const Scan& scan);

struct DeclarationHead {
  bool found = false;
  EntryKind kind = kSubroutineEntry;
  std::string_view name;
};

// The PROGRAM, SUBROUTINE or FUNCTION that a statement text (from column 7) declares.
DeclarationHead declarationHead(std::string_view text);

// The words that open an interface block, and the ENTRY keyword.
constexpr std::string_view kAbstractKeyword = "ABSTRACT";
constexpr std::string_view kInterfaceKeyword = "INTERFACE";
constexpr std::string_view kEntryKeyword = "ENTRY";

// Follows the interface blocks around a statement text (in capitals, from column 7), `depth`
// being those open before it: true when the statement opens one (INTERFACE, with a generic
// name, OPERATOR(...) and the like, or ABSTRACT INTERFACE), closes one (END INTERFACE,
// ENDINTERFACE) or stands inside one, and so declares and records nothing. The fixed-form
// rules read interface blocks by the same tests.
bool withinInterfaceBlock(std::string_view text, std::int32_t& depth);

// The name an ENTRY statement text declares, or empty: ENTRY, a blank and the name.
std::string_view entryName(std::string_view text);

// The name of a MODULE PROCEDURE statement, or empty.
std::string_view moduleProcedureName(std::string_view text);

// declarationHead for the function pre-pass, which passes over most statements at their first
// word. `leading` is the reader's firstWordLength.
DeclarationHead declaredHead(std::string_view text, std::size_t leading);

// The CALL of a statement in the current routine, if it is a CALL statement: `start` is where
// its text begins after a construct name.
void recognizeFreeFormCall(const Scan& scan, std::string_view text, std::size_t start);

// With -F, the function references of a statement in the current routine.
void recognizeFreeFormFunctionReferences(const Scan& scan, std::string_view text);

}  // namespace callmap
