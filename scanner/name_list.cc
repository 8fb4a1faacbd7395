#include "scanner/name_list.h"

#include "base/run_stop.h"
#include "base/text_field.h"
#include "driver/run_context.h"

namespace callmap {
namespace {

// Twice the number of names that can be stored, a power of two.
constexpr std::size_t kLookupSlots = 4096;
static_assert(kLookupSlots >= 2 * kNameListCapacity);

// Room for every entry, so that storing never reallocates.
constexpr std::size_t kTextRoom = kNameListCapacity * kNameWidth;

// A name as it is stored and compared: cut to 20 characters, without trailing blanks.
std::string_view storedForm(std::string_view name) {
  return withoutTrailingBlanks(name.substr(0, kNameWidth));
}

std::size_t hashName(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h & (kLookupSlots - 1);
}

// The slot of the name, or of the free slot where it would go.
std::size_t findSlot(const NameList& list, std::string_view name) {
  std::size_t slot = hashName(name);
  for (;;) {
    const std::int32_t entry = list.lookup.slotEntry[slot];
    if (entry == 0 || nameAt(list, entry) == name) return slot;
    slot = (slot + 1) & (kLookupSlots - 1);
  }
}

// Stores a new entry (the capacity test first) and returns its lookup slot.
std::size_t storeEntry(RunContext& ctx, std::string_view name, EntryKind kind) {
  NameList& list = ctx.names;
  ++list.nameCount;
  if (list.nameCount > kNameListCapacity) stop(ctx, "Maximum number of names exceeded");
  const std::string_view stored = storedForm(name);
  list.text.append(stored);
  list.starts.push_back(static_cast<std::uint32_t>(list.text.size()));
  list.kinds.push_back(kind);
  const std::size_t slot = findSlot(list, stored);
  if (list.lookup.slotEntry[slot] == 0) list.lookup.slotEntry[slot] = list.nameCount;
  return slot;
}

}  // namespace

void resetNameList(RunContext& ctx) {
  NameList& list = ctx.names;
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
  ctx.routines.decl.assign(kRoutineIndexCapacity + 1, 0);
  ctx.routines.routineCount = 0;
}

bool findDeclaration(const RunContext& ctx, std::string_view name, EntryKind kind) {
  if (name.size() > kNameWidth) return false;  // a cut name never equals its whole text
  const NameList& list = ctx.names;
  const std::size_t slot = findSlot(list, storedForm(name));
  return list.lookup.slotEntry[slot] != 0 && (list.lookup.declaredKinds[slot] & (1u << kind));
}

void addDeclaration(RunContext& ctx, std::string_view name, EntryKind kind) {
  const std::size_t slot = storeEntry(ctx, name, kind);
  RoutineIndex& routines = ctx.routines;
  ++routines.routineCount;
  routines.decl[static_cast<std::size_t>(routines.routineCount)] = ctx.names.nameCount;
  ctx.names.lookup.declaredKinds[slot] |= static_cast<std::uint8_t>(1u << kind);
  ctx.names.lookup.lastRoutine[slot] = routines.routineCount;
}

bool inCurrentBlock(const RunContext& ctx, std::string_view name) {
  if (!hasCurrentRoutine(ctx.routines) || name.size() > kNameWidth) return false;
  const NameList& list = ctx.names;
  const std::size_t slot = findSlot(list, storedForm(name));
  return list.lookup.slotEntry[slot] != 0 &&
         list.lookup.lastRoutine[slot] == ctx.routines.routineCount;
}

void addReference(RunContext& ctx, std::string_view name, EntryKind kind) {
  const std::size_t slot = storeEntry(ctx, name, kind);
  ctx.names.lookup.lastRoutine[slot] = ctx.routines.routineCount;
}

void closeIndex(RunContext& ctx) {
  ctx.routines.decl[static_cast<std::size_t>(ctx.routines.routineCount) + 1] =
      ctx.names.nameCount + 1;
}

}  // namespace callmap
