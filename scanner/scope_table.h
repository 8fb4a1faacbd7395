// The scope table: what the free-form statements say about where names live, gathered during
// the scanning pass for the name resolution that follows it (name_resolution.h).
//
// A routine belongs to a scope: a module, a submodule, a host (the procedure or program whose
// CONTAINS holds it), or the global scope of external procedures. A routine of a module or a
// submodule, and an internal procedure, is stored under its qualified name, SCOPE::NAME (a
// separate module procedure under its module's name, wherever its body stands), so that
// routines of the same name in different scopes are different routines; the resolution
// decides which names the chart shows plain. Besides the scopes the table holds what the
// resolution needs: USE statements, PUBLIC and PRIVATE, EXTERNAL and interface bodies, generic
// interfaces, derived types with their components and bindings, declared types of variables,
// and every call site with its designator and its arguments.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace callmap {

// kBlock: a BLOCK construct, whose declarations are its own.
enum class ScopeKind : std::uint8_t { kModule, kSubmodule, kProgram, kProcedure, kBody, kBlock };

// A variable, a dummy argument or a component of a derived type, with its declared type.
struct TypedName {
  std::string name;
  std::string type;          // the type's name; empty for an intrinsic type
  bool polymorphic = false;  // CLASS(t)
};

struct UseStatement {
  std::string module;
  bool only = false;
  // local => remote pairs: the ONLY list (a name alone stands for itself) and the renames.
  std::vector<std::pair<std::string, std::string>> names;
};

struct Scope {
  ScopeKind kind = ScopeKind::kProcedure;
  std::string name;
  std::int32_t parent = -1;  // the enclosing scope (host, module, submodule); -1: global
  std::string ancestor;      // a submodule: its parent module or submodule
  std::string qualified;     // a procedure: the name its routine is stored under
  std::int32_t routine = 0;  // a procedure: its RoutineIndex number; 0 when none was stored
  bool privateDefault = false;
  bool contains = false;  // its CONTAINS has been read
  std::vector<std::string> publicNames, privateNames;
  std::vector<UseStatement> uses;
  std::vector<std::string> externals;  // EXTERNAL names and interface bodies of externals
  std::vector<std::string> dummies;    // a procedure or body: the dummy arguments, in order
  std::vector<std::string> optionals;
  std::vector<TypedName> variables;           // those of a derived type
  std::vector<std::string> locals;            // every variable declared here, dummies among them
  std::vector<std::string> procedureDummies;  // dummies declared as procedures
};

// A generic interface, or a type's GENERIC binding (then `specifics` are binding names).
struct Generic {
  std::int32_t scope = -1;
  std::string name;
  std::vector<std::string> specifics;
};

struct Binding {
  std::string name;
  std::string procedure;  // empty for a deferred binding
  bool deferred = false;
  bool nopass = false;
  std::vector<std::string> specifics;  // a GENERIC binding: the bindings it stands for
};

struct DerivedType {
  std::int32_t scope = -1;
  std::string name;
  std::string parent;  // EXTENDS(parent)
  std::vector<TypedName> components;
  std::vector<Binding> bindings;
};

// A name that a SELECT TYPE guard or an ASSOCIATE gives a type or a designator.
struct Association {
  std::string name;
  std::vector<std::string> designator;  // what it stands for: X%A%B as {X, A, B}
  std::string guardType;                // inside TYPE IS / CLASS IS: the guard's type
  bool polymorphic = false;
};

struct ReferenceSite {
  std::int32_t routine = 0;               // the routine whose block holds the reference
  std::int32_t scope = -1;                // the scope the statement stands in
  std::string stored;                     // the name of the reference entry, as the scan stored it
  std::vector<std::string> designator;    // {NAME}, or X%A(I)%B as {X, A, B}
  std::int32_t arguments = -1;            // the number of actual arguments; -1: not known
  std::vector<std::string> keywords;      // the argument keywords
  std::vector<Association> associations;  // those in force where the designator's base is one
  // No reference after all: the name of the routine being declared, or a CALL's own
  // designator that the function search found too.
  bool none = false;
  std::int32_t logged = -1;  // a CALL's index in the site log, when sites are logged
};

struct ScopeTable {
  std::vector<Scope> scopes;
  std::vector<Generic> generics;
  std::vector<DerivedType> types;
  std::vector<ReferenceSite> sites;
  // Separate module procedures: their interface bodies in the module, (module scope, body).
  std::vector<std::pair<std::int32_t, std::int32_t>> separateBodies;
  // Whether any construct that needs resolution was read: without one it is not run.
  bool needed = false;

  // The place in the file being read.
  std::vector<std::int32_t> open;  // the scopes open around the statement, innermost last
  std::int32_t interfaceDepth = 0;
  std::int32_t interfaceGeneric = -1;  // the generic of the open interface block, or -1
  bool abstractInterface = false;
  std::int32_t typeOpen = -1;  // the derived type whose definition is being read, or -1
  bool typeContains = false;
  std::vector<Association> associations;
  std::vector<std::int32_t> selectDepths;  // per open SELECT: associations.size() at its start
  std::vector<std::int32_t> associateDepths;
  std::int32_t declaring = -1;  // the procedure scope the statement being examined declares
  // The sites of the current routine so far, as keys: a site like one before it resolves
  // alike and is not kept again.
  std::unordered_set<std::string> siteKeys;
  std::int32_t siteKeysRoutine = -1;
  std::string siteKey;  // the key of the site being kept
  // -F: the FUNCTION names of the pre-pass that stand for generics or bindings, and the plain
  // references of other FUNCTIONs noted for the current routine (scope << 32 | FUNCTION).
  std::unordered_set<std::string> aliasNames;
  std::unordered_set<std::uint64_t> plainNoted;
  std::int32_t plainNotedRoutine = -1;
  // Per FUNCTION name of the pre-pass, the quick tests in front of those two: whether it is in
  // aliasNames (1 or 0, -1 until first asked), and the routine and scope (routine << 32 |
  // scope) of its plain reference noted last.
  std::vector<std::int8_t> functionIsAlias;
  std::vector<std::uint64_t> plainNotedLast;
};

// A free-form file begins outside every scope.
void beginScopeFile(ScopeTable& table);

// Notes what a free-form statement (its text from column 7) says of scopes, before the
// recognition examines it; `leading` is the reader's firstWordLength.
void noteScopeStatement(ScopeTable& table, std::string_view text, std::size_t leading);

// The name a declaration's routine is stored under: the qualified name of the procedure the
// statement opened, or the name itself.
std::string_view storageName(const ScopeTable& table, std::string_view name);

// The declared routine was stored as RoutineIndex number `routine`.
void noteRoutineStored(ScopeTable& table, std::int32_t routine);

// A CALL statement's call site; `call` is where CALL stands, `stored` the name the scan stored,
// `logged` the index its site will have in the site log, or -1.
void noteCallSite(ScopeTable& table, std::string_view text, std::size_t call, std::int32_t routine,
                  std::string_view stored, std::int32_t logged);

// A function reference's site: the name at `at` in the text, stored as `stored` (trailing
// blanks are not part of it), the FUNCTION name `function` of the pre-pass.
void noteFunctionSite(ScopeTable& table, std::string_view text, std::size_t at, std::size_t length,
                      std::int32_t routine, std::string_view stored, std::int32_t function);

// For the function pre-pass (-F): the names that may stand for procedures, each with the
// names it stands for: generic interfaces with their specifics, bindings with their
// procedures, GENERIC bindings with their bindings. A name counts as a FUNCTION name when one
// of those it stands for does.
struct FunctionAliases {
  std::vector<std::pair<std::string, std::vector<std::string>>> aliases;
  std::int32_t generic = -1;  // the entry of the generic interface block being read, or -1
  std::int32_t depth = 0;     // the interface blocks open
  bool inType = false;        // within a derived type's definition
};

// Notes what a free-form statement of the pre-pass (its text from column 7) adds; `leading`
// is the reader's firstWordLength.
void noteFunctionAliases(FunctionAliases& aliases, std::string_view text, std::size_t leading);

// The names that stand for a FUNCTION name of `isFunction`, in the order first read.
template <typename IsFunction>
std::vector<std::string> functionAliasNames(const FunctionAliases& a, IsFunction isFunction) {
  std::vector<std::string> found;
  // A name may stand for another alias: repeat until nothing is added.
  for (bool added = true; added;) {
    added = false;
    for (const auto& [name, targets] : a.aliases) {
      if (isFunction(name) || std::find(found.begin(), found.end(), name) != found.end()) continue;
      for (const std::string& target : targets) {
        if (isFunction(target) || std::find(found.begin(), found.end(), target) != found.end()) {
          found.push_back(name);
          added = true;
          break;
        }
      }
    }
  }
  return found;
}

// The generic name an INTERFACE statement opens, or empty (OPERATOR(...), ASSIGNMENT(=) and
// plain interface blocks open none).
std::string_view genericInterfaceName(std::string_view text);

}  // namespace callmap
