// The NameList and the RoutineIndex: one flat record of what the sources declare and call.
//
// Each declaration entry (PROGRAM, SUBROUTINE, FUNCTION) opens a block; the reference entries
// that follow it (CALLs and, with -F, function references) belong to that routine. The
// RoutineIndex holds the position of every declaration entry; after the scanning pass one
// more element, NameCount + 1, closes the last block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_field.h"

namespace callmap {

enum EntryKind : std::int32_t {
  kProgramEntry = 1,
  kSubroutineEntry = 2,
  kCallEntry = 3,
  kFunctionEntry = 4,
  kFunctionReferenceEntry = 5,
  // Written by the name resolution only: a procedure that a generic or a binding may stand
  // for, in the block of the generic's or binding's own line.
  kCandidateCallEntry = 6,
  kCandidateReferenceEntry = 7,
};

inline bool isDeclarationKind(std::int32_t kind) {
  return kind == kProgramEntry || kind == kSubroutineEntry || kind == kFunctionEntry;
}

// Without --unlimited; with it the tables grow as needed.
constexpr std::int32_t kNameListCapacity = 2000;
// One element per possible declaration plus the end marker, so the index never overflows.
constexpr std::int32_t kRoutineIndexCapacity = kNameListCapacity + 1;

// A hash of the distinct names stored so far, so that the two lookups of the scanning pass
// cost the same however many names are stored. Its slots, a power of two, are at least twice
// the distinct names: it doubles when they would not be.
struct NameLookup {
  std::vector<std::int32_t> slotEntry;      // 0 = free; else a NameList position of the name
  std::vector<std::uint8_t> declaredKinds;  // per slot: bit k set when declared with kind k
  std::vector<std::int32_t> lastRoutine;    // per slot: the routine whose block holds it last
  std::int32_t distinctNames = 0;           // slots in use
};

// How names are kept: cut to 20 characters, within the capacities; or whole and without them
// (--unlimited). With `hintAtLimit` (a long option was given) the stop at the capacity says
// that --unlimited lifts it.
struct NameRules {
  bool unlimited = false;
  bool hintAtLimit = false;
};

// Positions count from 1; element 0 of each array is unused. A stored name holds no blank
// (a name ends at the first blank), so names compare equal when they are equal as texts, as
// the blank-filled fields they stand for do.
struct NameList {
  NameRules rules;                    // set when the list is emptied
  std::string text;                   // every stored name, one after the other
  std::vector<std::uint32_t> starts;  // name p is text[starts[p], starts[p + 1])
  std::vector<std::int32_t> kinds;    // kinds[p]: an EntryKind
  std::int32_t nameCount = 0;
  NameLookup lookup;
};

// An ENTRY statement's name: another way into the routine that holds it, whose calls are all
// of that routine's calls. It opens no block.
struct EntryPoint {
  std::string name;          // as stored: cut to 20 characters unless --unlimited
  std::int32_t routine = 0;  // the RoutineIndex number of the routine holding it
};

struct RoutineIndex {
  // decl[k]: NameList position of the k-th declaration; once closed, decl[routineCount + 1] is
  // the end marker.
  std::vector<std::int32_t> decl;
  std::int32_t routineCount = 0;
  // The entry points, in the order of their routines (--fixed-form and free form only), and
  // the kinds each name is declared with by them (bit k for EntryKind k).
  std::vector<EntryPoint> entryPoints;
  std::unordered_map<std::string, std::uint8_t> entryKinds;
};

// A NameList or RoutineIndex position (a 32-bit count from 1) as a vector index.
inline std::size_t at(std::int32_t position) {
  return static_cast<std::size_t>(position);
}

// The name of entry p.
inline std::string_view nameAt(const NameList& list, std::int32_t p) {
  const std::uint32_t first = list.starts[at(p)];
  return std::string_view(list.text).substr(first, list.starts[at(p) + 1] - first);
}

// Whether a routine has been declared, so that references have a block to go to.
inline bool hasCurrentRoutine(const RoutineIndex& routines) {
  return routines.routineCount > 0;
}

// Empties both tables; the names are kept by `rules` from now on.
void resetNameList(NameList& list, RoutineIndex& routines, NameRules rules);

// Whether a declaration of this kind with this name is stored. A name longer than 20
// characters never equals a stored name, unless --unlimited keeps names whole.
bool findDeclaration(const NameList& list, const RoutineIndex& routines, std::string_view name,
                     EntryKind kind);

// Stores a declaration entry (the name cut to 20 characters, or whole with --unlimited); it
// becomes the current routine.
void addDeclaration(NameList& list, RoutineIndex& routines, std::string_view name, EntryKind kind);

// Whether the name equals any entry of the current routine's block, its declaration included.
bool inCurrentBlock(const NameList& list, const RoutineIndex& routines, std::string_view name);

// Stores an entry point of the current routine, declared with `kind` (that of the routine).
void addEntryPoint(const NameList& list, RoutineIndex& routines, std::string_view name,
                   EntryKind kind);

// Whether the name is the current routine's own name (of a routine stored under its qualified
// name, SCOPE::NAME, its last part).
bool isCurrentRoutineName(const NameList& list, const RoutineIndex& routines,
                          std::string_view name);
// Whether the name is the current routine's name as declared, whole.
bool isCurrentDeclaredName(const NameList& list, const RoutineIndex& routines,
                           std::string_view name);

// Stores a reference entry in the current routine's block.
void addReference(NameList& list, const RoutineIndex& routines, std::string_view name,
                  EntryKind kind);

// Closes the last block with the end marker. Done once, after the last source file.
void closeIndex(const NameList& list, RoutineIndex& routines);

}  // namespace callmap
