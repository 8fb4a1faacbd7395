// The site log: where each declaration and each call stands, kept during the scanning pass only
// when a view asks for it (--xref, --json); the call graph is built from it. A site is a few
// numbers: its name's, its file's and its line.
//
// The NameList keeps what the chart needs, each name once per routine; the log keeps every
// site: a routine's call of itself, each repeated call, and the declarations refused as
// duplicates with their calls. A site's line is found from the statement position of its name,
// through the lines the statement reader notes for each statement it assembles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/name_list.h"

namespace callmap {

struct Scan;

// Where a line's text begins in the statement being assembled.
struct StatementLine {
  std::size_t start = 0;  // the statement position of the line's first character
  std::int32_t line = 0;  // the line in its file, from 1
};

struct NameSite {
  std::int32_t name = 0;  // its number in SiteLog::names
  EntryKind kind = kCallEntry;
  std::int32_t file = 0;  // index into the source file list
  std::int32_t line = 0;  // from 1
};

struct DeclarationSite {
  NameSite site;
  bool refused = false;  // a duplicate: nothing was stored
  // An ENTRY statement: another name of the routine declared before it, which holds the calls.
  bool entry = false;
  // The calls logged after it begin at SiteLog::calls[firstCall]: those up to the next
  // declaration not an ENTRY are the calls of this one (of an ENTRY, of its routine's).
  std::int32_t firstCall = 0;
};

// A call or function reference in 12 bytes: the log holds one for every site. The routine
// holding it is the last declaration not an ENTRY whose calls begin at or before it.
struct CallSite {
  std::int32_t name = 0;        // its number in SiteLog::names
  std::int32_t file = 0;        // index into the source file list
  std::uint32_t line : 31 = 0;  // from 1
  // A function reference (kFunctionReferenceEntry), else a CALL (kCallEntry).
  std::uint32_t reference : 1 = 0;
};

static_assert(sizeof(CallSite) == 12);

inline EntryKind callKind(const CallSite& call) {
  return call.reference != 0 ? kFunctionReferenceEntry : kCallEntry;
}

// The call at `site`, whose kind is a call's or a function reference's.
inline CallSite callAt(const NameSite& site) {
  CallSite call{site.name, site.file};
  call.line = static_cast<std::uint32_t>(site.line);
  call.reference = site.kind == kFunctionReferenceEntry ? 1 : 0;
  return call;
}

// Where a call stands, as a site.
inline NameSite siteOfCall(const CallSite& call) {
  return {call.name, callKind(call), call.file, static_cast<std::int32_t>(call.line)};
}

// The routine holding each call, the calls taken in order from the first: `next` is the first
// declaration not passed yet.
struct CallHolders {
  std::size_t next = 0;
  std::int32_t holder = -1;
};

// The declaration holding call `c`, of calls asked for in order; the declarations it passes on
// the way are those from the old `next` to the new one.
inline std::int32_t holderOf(const std::vector<DeclarationSite>& declarations, CallHolders& h,
                             std::size_t c) {
  while (h.next < declarations.size() &&
         static_cast<std::size_t>(declarations[h.next].firstCall) <= c) {
    if (!declarations[h.next].entry) h.holder = static_cast<std::int32_t>(h.next);
    ++h.next;
  }
  return h.holder;
}

// Set by the name resolution: the call is one of the procedures a generic or a binding may
// stand for, the number of whose line's name `via` is.
struct CandidateCall {
  std::size_t call = 0;  // index into SiteLog::calls
  std::int32_t via = 0;
};

// The names of the sites, each once (a name stands at many sites), numbered in the order they
// came: name k is text[start[k], start[k + 1]). The lookup is a table of numbers found by the
// name's hash, open addressing, a quarter of it free at least.
struct SiteNames {
  std::string text;
  std::vector<std::uint32_t> start = {0};
  std::vector<std::int32_t> slots;  // a number, or -1 for a free slot
};

struct SiteLog {
  bool recording = false;  // set before the scanning pass when a view asks for sites
  SiteNames names;
  std::vector<DeclarationSite> declarations;
  // In blocks of a few hundred bytes: it grows without being copied, and the graph builder
  // gives each block back once it has taken its calls.
  std::deque<CallSite> calls;
  std::vector<CandidateCall> candidates;  // by call: the few calls that are candidates
  std::int32_t routine = -1;  // the declaration whose calls follow: the last one not an ENTRY
};

// The number of `name`, which it gets if it has none yet.
std::int32_t siteNameNumber(SiteNames& names, std::string_view name);

// Name k.
inline std::string_view siteNameText(const SiteNames& names, std::int32_t k) {
  const auto i = static_cast<std::size_t>(k);
  return std::string_view(names.text).substr(names.start[i], names.start[i + 1] - names.start[i]);
}

// How many names there are.
inline std::size_t siteNameCount(const SiteNames& names) {
  return names.start.size() - 1;
}

// The name of a site.
inline std::string_view siteName(const SiteLog& log, const NameSite& site) {
  return siteNameText(log.names, site.name);
}

// The line of the statement being read that holds statement position `at`.
std::int32_t lineAt(const std::vector<StatementLine>& lines, std::size_t at);

// A declaration statement, stored or refused, in the file being read.
void logDeclaration(const Scan& scan, std::string_view name, EntryKind kind, bool refused);

// An ENTRY statement of the current routine, stored as its entry point with `kind`.
void logEntry(const Scan& scan, std::string_view name, EntryKind kind);

// A call or function reference whose name begins at statement position `at`. A site before
// any declaration belongs to no routine and is not logged, nor is the name that the
// declaration statement itself carries.
void logCall(const Scan& scan, std::string_view name, EntryKind kind, std::size_t at);

}  // namespace callmap
