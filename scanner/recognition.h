// Statement recognition: each finished statement is first tested for a declaration (PROGRAM,
// SUBROUTINE, FUNCTION); a statement that declares nothing is searched for a CALL and, with
// -F, for references to the known FUNCTIONs. Recognition is textual: no other statement has a
// meaning here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scanner/free_form_recognition.h"
#include "scanner/function_search.h"
#include "scanner/name_list.h"
#include "scanner/site_log.h"
#include "scanner/statement_scan.h"
#include "scanner/statement_text.h"

namespace callmap {

struct Scan;

// A PROGRAM declaration that was stored, and where it stands.
struct DeclaredProgram {
  // Its routine number: the free-form name resolution rebuilds the NameList, so a position in
  // it would name another entry by then; the routines keep their numbers.
  std::int32_t routine = 0;
  std::string fileName;   // as the console shows it
  std::int32_t line = 0;  // from 1
};

struct RecognitionState {
  // Set by a refused duplicate declaration, cleared by a stored one: while set, statements
  // contribute no calls and no function references.
  bool skipCalls = false;
  std::string unprefixed;  // --fixed-form: the statement without its declaration prefixes
  FreeFormPlace freeForm;  // free form: the place of the statement among the program units
  std::string boundName;   // free form: a type-bound CALL's name, "%" and the binding
  // free form, -F: a statement's references, each a FunctionNameList position and the statement
  // position where it begins
  std::vector<std::pair<std::int32_t, std::size_t>> referredFunctions;
  FunctionMatches functionMatches;  // -F: what the last search found
  // -F: per FUNCTION name, the routine (its count) whose block is known to hold it and whose
  // own name it is not, so that storing it again would change nothing
  std::vector<std::int32_t> functionInBlock;
  std::int32_t interfaceDepth = 0;  // --fixed-form: the interface blocks open around the statement
  // A routine's calls of its own name are stored, once, with --prune and not by the columns-only
  // rules (--prune keeps the walk finite); its function references of its own name only in a
  // RECURSIVE FUNCTION with a RESULT clause, where the name is no result variable.
  bool ownCalls = false;
  bool ownReferences = false;
  bool ownNameStored = false;
  std::vector<DeclaredProgram> programs;  // every PROGRAM stored, in order
  // A duplicate-declaration warning came from a file read by the columns-only rules.
  bool columnsOnlyWarning = false;
};

// Whether a statement's calls and references are passed over: after a refused duplicate
// declaration, unless sites are logged, which keep them.
inline bool passesOverReferences(const RecognitionState& r, const SiteLog& sites) {
  return r.skipCalls && !sites.recording;
}

// The hand-over: examines the finished statement in scan.reading.
void examineStatement(const Scan& scan);

// A statement by the columns-only rules: one pass over it (markStatement) finds what the
// declaration and the reference tests look for.
void examineColumnsOnlyStatement(const Scan& scan);

// A statement by the fixed-form rules (--fixed-form): interface blocks, declarations, ENTRY
// statements, then calls and function references. Most statements are tested as
// examineColumnsOnlyStatement tests them: those outside interface blocks whose text opens with
// none of the words of the first tests (mayOpenWithFixedFormWord).
void examineFixedFormStatement(const Scan& scan);

// The same with every test on the statement, whatever it opens with.
void examineWholeFixedFormStatement(const Scan& scan);

// Whether the statement's text may open with a word that the first tests of --fixed-form look
// for (INTERFACE, ABSTRACT, a declaration prefix, ENTRY): false when they cannot hold.
bool mayOpenWithFixedFormWord(const std::string& statement);

// What the finished fixed-form statement in scan.reading declares by the declaration tests of
// --fixed-form, without storing it: for the function pre-pass, which so takes a FUNCTION name
// wherever the scanning pass declares a FUNCTION.
DeclarationHead fixedFormDeclarationHead(const Scan& scan);

// Declaration recognition. True when the statement is a declaration, stored or refused.
bool recognizeDeclaration(const Scan& scan);

// Call and function-reference recognition, for a statement that declares nothing.
void recognizeReferences(const Scan& scan);

// The duplicate test of a declaration, then the declaration stored (and made the current
// routine) or refused with its warning lines.
void declareRoutine(const Scan& scan, EntryKind kind, std::string_view name);

// An ENTRY statement's name in the current routine: stored as its entry point (of the routine's
// kind), or refused with the warning lines of a double declaration. Nothing in a PROGRAM, in a
// refused routine, or before any declaration.
void declareEntry(const Scan& scan, std::string_view name);

// Stores a reference in the current routine's block unless the block holds the name already
// (or no routine is declared yet, or the routine was refused); a call of the routine's own
// name as RecognitionState says. The name is cut to 20 characters first, unless --unlimited
// keeps it whole. `at` is the statement position where the name begins, for the site log.
void storeReference(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at);

// -F: whether the current routine's block is known to hold FUNCTION name n (of the
// FunctionNameList), not being the routine's own name, so that storing it again would change
// nothing; never while sites are logged, which log every reference.
bool functionKnownInBlock(const Scan& scan, std::size_t n);

// Stores a reference of FUNCTION name n, `name` being its text as storeReference takes it, and
// notes whether the block holds it now.
void storeFunctionReference(const Scan& scan, std::size_t n, std::string_view name, std::size_t at);

// Whether column 7 of the statement holds the first letter of SUBROUTINE or PROGRAM, the
// declarations that begin there (a FUNCTION declaration needs its keyword by column 24).
inline bool mayBeginRoutineDeclaration(const std::string& statement) {
  return statement.size() > kTextStart &&
         (statement[kTextStart] == 'S' || statement[kTextStart] == 'P');
}

// The same two steps on the marks of one pass over the statement (markStatement), as
// examineColumnsOnlyStatement runs them, where the declaration tests see the statement as it is.
bool recognizeDeclaration(const Scan& scan, const StatementMarks& marks);
void recognizeReferences(const Scan& scan, const StatementMarks& marks);

}  // namespace callmap
