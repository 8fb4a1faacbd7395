#include "scanner/name_list.h"

#include <utility>

#include "base/run_stop.h"
#include "base/text_field.h"

namespace callmap {
namespace {

// The lookup's first size, a power of two: twice the number of names that can be stored
// without --unlimited, so it grows only with --unlimited.
constexpr std::size_t kLookupSlots = 4096;
static_assert(kLookupSlots >= 2 * kNameListCapacity);

// Room for every entry, so that storing never reallocates without --unlimited.
constexpr std::size_t kTextRoom = kNameListCapacity * kNameWidth;

// Whether a name is kept whole: with --unlimited, and a qualified name (SCOPE::NAME) always.
bool keptWhole(const NameList& list, std::string_view name) {
  return list.rules.unlimited ||
         (name.size() > kNameWidth && name.find(':') != std::string_view::npos);
}

// A name as it is stored and compared: without trailing blanks, cut to 20 characters unless
// it is kept whole.
std::string_view storedForm(const NameList& list, std::string_view name) {
  return withoutTrailingBlanks(keptWhole(list, name) ? name : name.substr(0, kNameWidth));
}

// Whether the name can equal a stored name: a name longer than 20 characters is stored cut,
// and a cut name never equals its whole text.
bool comparable(const NameList& list, std::string_view name) {
  return name.size() <= kNameWidth || keptWhole(list, name);
}

std::size_t hashName(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// The slot of the name, or of the free slot where it would go.
std::size_t findSlot(const NameList& list, std::string_view name) {
  const std::size_t mask = list.lookup.slotEntry.size() - 1;
  std::size_t slot = hashName(name) & mask;
  for (;;) {
    const std::int32_t entry = list.lookup.slotEntry[slot];
    if (entry == 0 || nameAt(list, entry) == name) return slot;
    slot = (slot + 1) & mask;
  }
}

// Twice the slots, every name moved to its new slot with what the lookup knows of it.
void growLookup(NameList& list) {
  NameLookup old = std::move(list.lookup);
  const std::size_t slots = 2 * old.slotEntry.size();
  list.lookup.slotEntry.assign(slots, 0);
  list.lookup.declaredKinds.assign(slots, 0);
  list.lookup.lastRoutine.assign(slots, 0);
  list.lookup.distinctNames = old.distinctNames;
  for (std::size_t s = 0; s < old.slotEntry.size(); ++s) {
    if (old.slotEntry[s] == 0) continue;
    const std::size_t slot = findSlot(list, nameAt(list, old.slotEntry[s]));
    list.lookup.slotEntry[slot] = old.slotEntry[s];
    list.lookup.declaredKinds[slot] = old.declaredKinds[s];
    list.lookup.lastRoutine[slot] = old.lastRoutine[s];
  }
}

// Stores a new entry (the capacity test first) and returns its lookup slot.
std::size_t storeEntry(NameList& list, std::string_view name, EntryKind kind) {
  ++list.nameCount;
  if (list.nameCount > kNameListCapacity && !list.rules.unlimited) {
    std::vector<std::string> hints;
    if (list.rules.hintAtLimit) hints.emplace_back("Hint: --unlimited lifts this limit.");
    stopWithNotes("Maximum number of names exceeded", hints);
  }
  const std::string_view stored = storedForm(list, name);
  list.text.append(stored);
  list.starts.push_back(static_cast<std::uint32_t>(list.text.size()));
  list.kinds.push_back(kind);
  std::size_t slot = findSlot(list, stored);
  if (list.lookup.slotEntry[slot] != 0) return slot;
  list.lookup.slotEntry[slot] = list.nameCount;
  // At most half the slots in use keeps every probe short.
  if (2 * static_cast<std::size_t>(++list.lookup.distinctNames) > list.lookup.slotEntry.size()) {
    growLookup(list);
    slot = findSlot(list, stored);
  }
  return slot;
}

}  // namespace

void resetNameList(NameList& list, RoutineIndex& routines, NameRules rules) {
  list.rules = rules;
  list.text.clear();
  list.text.reserve(kTextRoom);
  list.starts.assign(2, 0);
  list.starts.reserve(kNameListCapacity + 2);
  list.kinds.assign(1, 0);
  list.kinds.reserve(kNameListCapacity + 1);
  list.nameCount = 0;
  list.lookup.slotEntry.assign(kLookupSlots, 0);
  list.lookup.declaredKinds.assign(kLookupSlots, 0);
  list.lookup.lastRoutine.assign(kLookupSlots, 0);
  list.lookup.distinctNames = 0;
  routines.decl.assign(1, 0);
  routines.decl.reserve(kRoutineIndexCapacity + 1);
  routines.routineCount = 0;
  routines.entryPoints.clear();
  routines.entryKinds.clear();
}

bool findDeclaration(const NameList& list, const RoutineIndex& routines, std::string_view name,
                     EntryKind kind) {
  if (!comparable(list, name)) return false;
  const std::string_view stored = storedForm(list, name);
  const std::size_t slot = findSlot(list, stored);
  if (list.lookup.slotEntry[slot] != 0 && (list.lookup.declaredKinds[slot] & (1u << kind))) {
    return true;
  }
  const auto& entries = routines.entryKinds;
  if (entries.empty()) return false;
  const auto it = entries.find(std::string(stored));
  return it != entries.end() && (it->second & (1u << kind));
}

void addEntryPoint(const NameList& list, RoutineIndex& routines, std::string_view name,
                   EntryKind kind) {
  const std::string stored(storedForm(list, name));
  routines.entryKinds[stored] |= static_cast<std::uint8_t>(1u << kind);
  routines.entryPoints.push_back({stored, routines.routineCount});
}

bool isCurrentRoutineName(const NameList& list, const RoutineIndex& routines,
                          std::string_view name) {
  if (!hasCurrentRoutine(routines) || !comparable(list, name)) return false;
  // A routine stored under its qualified name (MODULE::NAME) is named by its last part.
  std::string_view own = nameAt(list, routines.decl[at(routines.routineCount)]);
  if (const std::size_t colons = own.rfind("::"); colons != std::string_view::npos) {
    own.remove_prefix(colons + 2);
  }
  return own == storedForm(list, name);
}

bool isCurrentDeclaredName(const NameList& list, const RoutineIndex& routines,
                           std::string_view name) {
  return hasCurrentRoutine(routines) && comparable(list, name) &&
         nameAt(list, routines.decl[at(routines.routineCount)]) == storedForm(list, name);
}

void addDeclaration(NameList& list, RoutineIndex& routines, std::string_view name, EntryKind kind) {
  const std::size_t slot = storeEntry(list, name, kind);
  ++routines.routineCount;
  routines.decl.push_back(list.nameCount);
  list.lookup.declaredKinds[slot] |= static_cast<std::uint8_t>(1u << kind);
  list.lookup.lastRoutine[slot] = routines.routineCount;
}

bool inCurrentBlock(const NameList& list, const RoutineIndex& routines, std::string_view name) {
  if (!hasCurrentRoutine(routines) || !comparable(list, name)) return false;
  const std::size_t slot = findSlot(list, storedForm(list, name));
  return list.lookup.slotEntry[slot] != 0 && list.lookup.lastRoutine[slot] == routines.routineCount;
}

void addReference(NameList& list, const RoutineIndex& routines, std::string_view name,
                  EntryKind kind) {
  const std::size_t slot = storeEntry(list, name, kind);
  list.lookup.lastRoutine[slot] = routines.routineCount;
}

void closeIndex(const NameList& list, RoutineIndex& routines) {
  routines.decl.push_back(list.nameCount + 1);
}

}  // namespace callmap
