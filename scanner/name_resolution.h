// Name resolution (after the scanning pass, before the case conversion): each free-form
// reference is resolved the way the compiler resolves it, as far as the files read tell, and
// the NameList is written anew with what the references stand for.
//
// - A plain name is looked up innermost scope first: the calling procedure, its hosts, its
//   module (and a submodule's ancestors); in each, the procedures it holds, its generic
//   interfaces, its EXTERNAL names and interface bodies, and what its USE statements bring
//   in (the ONLY list and renames, of what the module makes PUBLIC); last the external
//   procedures.
// - A generic resolves to its specific when one specific takes the number of arguments and
//   the keywords of the call; otherwise the reference becomes the generic's own line, whose
//   block holds every specific as a candidate entry.
// - A binding X%A%B is resolved through the declared type of X and of each component: a
//   TYPE(t) reaches t's binding (inherited or overridden); a CLASS(t), or a deferred binding,
//   reaches t's binding and its overrides in each extension of t read, as candidates, on a
//   line named T%B. A binding whose type is not known has every binding of that name as a
//   candidate, on the line %B; with none, %B stays a leaf.
// - A routine is named plain where no other routine read has its name, qualified by its
//   scope (MODULE::NAME) where one has.
// Without a construct that needs it (modules, submodules, internal procedures, generic
// interfaces, derived types) nothing is changed.
#pragma once

#include "scanner/name_list.h"
#include "scanner/scope_table.h"
#include "scanner/site_log.h"

namespace callmap {

struct ResolutionRules {
  bool unlimited = false;  // names are compared whole, not cut to 20 characters
  bool prune = false;      // a routine's call of itself is kept, once
};

// Writes the NameList and RoutineIndex anew, and the site log when it is recording.
void resolveNames(const ScopeTable& table, NameList& names, RoutineIndex& routines, SiteLog& sites,
                  ResolutionRules rules);

}  // namespace callmap
