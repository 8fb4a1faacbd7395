#include "scanner/site_log.h"

#include <algorithm>

#include "base/text_field.h"
#include "scanner/scan.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

NameSite siteHere(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at) {
  SiteLog& log = scan.sites;
  NameSite site;
  site.nameStart = static_cast<std::uint32_t>(log.text.size());
  log.text.append(withoutTrailingBlanks(name));
  site.nameEnd = static_cast<std::uint32_t>(log.text.size());
  site.kind = kind;
  site.file = scan.reading.fileIndex;
  site.line = lineAt(scan.reading.statementLines, at);
  return site;
}

}  // namespace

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
  log.declarations.push_back({siteHere(scan, name, kind, kTextStart), refused, false});
}

void logEntry(const Scan& scan, std::string_view name, EntryKind kind) {
  if (!scan.options.unlimited) name = name.substr(0, kNameWidth);
  scan.sites.declarations.push_back({siteHere(scan, name, kind, kTextStart), false, true});
}

void logCall(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at) {
  SiteLog& log = scan.sites;
  if (log.routine < 0) return;
  const DeclarationSite& holder = log.declarations[static_cast<std::size_t>(log.routine)];
  // A free-form FUNCTION statement is searched for references too; its own name is no call.
  name = withoutTrailingBlanks(name);
  if (holder.site.file == scan.reading.fileIndex &&
      holder.site.line == lineAt(scan.reading.statementLines, kTextStart) &&
      siteName(log, holder.site) == name) {
    return;
  }
  log.calls.push_back({siteHere(scan, name, kind, at), log.routine});
}

}  // namespace callmap
