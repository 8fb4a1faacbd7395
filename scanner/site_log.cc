#include "scanner/site_log.h"

#include <algorithm>

#include "base/text_field.h"
#include "scanner/scan.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Names are short: a byte at a time (FNV-1a), its high bits folded into the low ones that pick
// the slot, costs a fraction of the library's hash.
std::size_t hashOf(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return static_cast<std::size_t>(h ^ h >> 32);
}

// Makes the table of numbers `size` slots large (a power of two) and puts every name into it.
void rehash(SiteNames& names, std::size_t size) {
  names.slots.assign(size, -1);
  for (std::size_t k = 0; k < siteNameCount(names); ++k) {
    std::size_t slot = hashOf(siteNameText(names, static_cast<std::int32_t>(k))) & (size - 1);
    while (names.slots[slot] >= 0) slot = (slot + 1) & (size - 1);
    names.slots[slot] = static_cast<std::int32_t>(k);
  }
}

NameSite siteHere(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at) {
  SiteLog& log = scan.sites;
  NameSite site;
  site.name = siteNameNumber(log.names, withoutTrailingBlanks(name));
  site.kind = kind;
  site.file = scan.reading.fileIndex;
  site.line = lineAt(scan.reading.statementLines, at);
  return site;
}

}  // namespace

std::int32_t siteNameNumber(SiteNames& names, std::string_view name) {
  const std::size_t count = siteNameCount(names);
  const std::size_t needed = (count + 1) * 4 / 3 + 1;
  if (names.slots.size() < needed) {
    // Doubling suffices as the names come one by one; a lookup dropped (after the case
    // conversion) is made anew for all of them at once.
    std::size_t size = std::max<std::size_t>(names.slots.size() * 2, 64);
    while (size < needed) size *= 2;
    rehash(names, size);
  }
  const std::size_t mask = names.slots.size() - 1;
  std::size_t slot = hashOf(name) & mask;
  for (; names.slots[slot] >= 0; slot = (slot + 1) & mask) {
    if (siteNameText(names, names.slots[slot]) == name) return names.slots[slot];
  }
  const auto number = static_cast<std::int32_t>(count);
  names.slots[slot] = number;
  names.text.append(name);
  names.start.push_back(static_cast<std::uint32_t>(names.text.size()));
  return number;
}

std::int32_t lineAt(const std::vector<StatementLine>& lines, std::size_t at) {
  if (lines.empty()) return 0;
  // The last line whose text begins at or before the position.
  const auto after =
      std::upper_bound(lines.begin(), lines.end(), at,
                       [](std::size_t a, const StatementLine& l) { return a < l.start; });
  return after == lines.begin() ? lines.front().line : std::prev(after)->line;
}

void logDeclaration(const Scan& scan, std::string_view name, EntryKind kind, bool refused) {
  if (!scan.options.unlimited) name = name.substr(0, kNameWidth);
  SiteLog& log = scan.sites;
  log.routine = static_cast<std::int32_t>(log.declarations.size());
  log.declarations.push_back({siteHere(scan, name, kind, kTextStart), refused, false,
                              static_cast<std::int32_t>(log.calls.size())});
}

void logEntry(const Scan& scan, std::string_view name, EntryKind kind) {
  if (!scan.options.unlimited) name = name.substr(0, kNameWidth);
  scan.sites.declarations.push_back({siteHere(scan, name, kind, kTextStart), false, true,
                                     static_cast<std::int32_t>(scan.sites.calls.size())});
}

void logCall(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at) {
  SiteLog& log = scan.sites;
  if (log.routine < 0) return;
  const DeclarationSite& holder = log.declarations[static_cast<std::size_t>(log.routine)];
  // A free-form FUNCTION statement is searched for references too; its own name is no call.
  name = withoutTrailingBlanks(name);
  if (holder.site.file == scan.reading.fileIndex && siteName(log, holder.site) == name &&
      holder.site.line == lineAt(scan.reading.statementLines, kTextStart)) {
    return;
  }
  log.calls.push_back(callAt(siteHere(scan, name, kind, at)));
}

}  // namespace callmap
