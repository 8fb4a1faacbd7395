#include "scanner/site_log.h"

#include <algorithm>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

NameSite siteHere(RunContext& ctx, std::string_view name, EntryKind kind, std::size_t at) {
  SiteLog& log = ctx.sites;
  NameSite site;
  site.nameStart = static_cast<std::uint32_t>(log.text.size());
  log.text.append(withoutTrailingBlanks(name));
  site.nameEnd = static_cast<std::uint32_t>(log.text.size());
  site.kind = kind;
  site.file = ctx.reading.fileIndex;
  site.line = lineAt(ctx.reading.statementLines, at);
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

void logDeclaration(RunContext& ctx, std::string_view name, EntryKind kind, bool refused) {
  if (!ctx.options.unlimited) name = name.substr(0, kNameWidth);
  SiteLog& log = ctx.sites;
  log.routine = static_cast<std::int32_t>(log.declarations.size());
  log.declarations.push_back({siteHere(ctx, name, kind, kTextStart), refused, false});
}

void logEntry(RunContext& ctx, std::string_view name, EntryKind kind) {
  if (!ctx.options.unlimited) name = name.substr(0, kNameWidth);
  ctx.sites.declarations.push_back({siteHere(ctx, name, kind, kTextStart), false, true});
}

void logCall(RunContext& ctx, std::string_view name, EntryKind kind, std::size_t at) {
  SiteLog& log = ctx.sites;
  if (log.routine < 0) return;
  const DeclarationSite& holder = log.declarations[static_cast<std::size_t>(log.routine)];
  // A free-form FUNCTION statement is searched for references too; its own name is no call.
  name = withoutTrailingBlanks(name);
  if (holder.site.file == ctx.reading.fileIndex &&
      holder.site.line == lineAt(ctx.reading.statementLines, kTextStart) &&
      siteName(log, holder.site) == name) {
    return;
  }
  log.calls.push_back({siteHere(ctx, name, kind, at), log.routine});
}

}  // namespace callmap
