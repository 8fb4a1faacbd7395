#include "scanner/name_resolution.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/text_field.h"
#include "scanner/scope_table.h"

namespace callmap {
namespace {

constexpr std::int32_t kNone = 0;
// What a site resolves to when it is no reference at all.
constexpr std::string_view kDropped = "\n";
// Uses may bring in what other modules bring in; a cycle of USEs ends here.
constexpr int kUseDepth = 8;

std::string_view baseOf(std::string_view name) {
  const std::size_t colons = name.rfind("::");
  return colons == std::string_view::npos ? name : name.substr(colons + 2);
}

template <typename T, typename V>
bool contains(const std::vector<T>& items, const V& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// What a name stands for in a scope: a routine, a generic, or an external name.
struct Meaning {
  std::int32_t routine = kNone;
  std::int32_t generic = -1;
  bool external = false;
  // Named by a USE's ONLY list or rename, but no procedure of that module: a type or a
  // variable, and no procedure anywhere else either.
  bool other = false;
  bool found() const { return routine != kNone || generic >= 0 || external || other; }
};

struct Resolver {
  const ScopeTable& t;
  const NameList& names;
  const RoutineIndex& routines;
  bool unlimited = false;

  std::vector<std::int32_t> routineScope;  // per routine: its scope, or -1
  std::unordered_map<std::string_view, std::vector<std::int32_t>> byBase;
  std::unordered_map<std::string_view, std::int32_t> byStored;
  std::map<std::pair<std::int32_t, std::string_view>, std::int32_t> children;
  std::unordered_map<std::string_view, std::int32_t> modules, submodules;
  std::unordered_map<std::string_view, std::int32_t> typeByName;
  std::map<std::pair<std::int32_t, std::string_view>, std::int32_t> genericAt;   // scope, name
  std::map<std::pair<std::int32_t, std::string_view>, std::int32_t> separateAt;  // module, name
  // Per scope and name, what lookup() found.
  mutable std::map<std::pair<std::int32_t, std::string>, Meaning> lookupFound;
  // Per type and binding name, what overrides() found.
  mutable std::map<std::pair<const DerivedType*, std::string>, std::vector<std::int32_t>>
      overridesFound;
  std::vector<std::string> display;  // per routine: the name the chart shows

  // Lines that name a generic or a binding and hold its candidates.
  struct Choice {
    std::string name;
    EntryKind kind = kCallEntry;
    std::vector<std::int32_t> candidates;
  };
  std::vector<Choice> choices;
  std::unordered_map<std::string, std::size_t> choiceByKey;

  Resolver(const ScopeTable& table, const NameList& n, const RoutineIndex& r, bool u)
      : t(table), names(n), routines(r), unlimited(u) {}

  std::string_view storedName(std::int32_t r) const { return nameAt(names, routines.decl[at(r)]); }
  const Scope* scope(std::int32_t k) const {
    return k < 0 ? nullptr : &t.scopes[static_cast<std::size_t>(k)];
  }

  void index() {
    routineScope.assign(at(routines.routineCount) + 1, -1);
    for (std::size_t k = 0; k < t.scopes.size(); ++k) {
      const Scope& s = t.scopes[k];
      if (s.routine > 0) routineScope[at(s.routine)] = static_cast<std::int32_t>(k);
      if (s.kind == ScopeKind::kModule) modules.try_emplace(s.name, static_cast<std::int32_t>(k));
      if (s.kind == ScopeKind::kSubmodule)
        submodules.try_emplace(s.name, static_cast<std::int32_t>(k));
      if (s.routine > 0 && s.parent >= 0) children.try_emplace({s.parent, s.name}, s.routine);
    }
    for (std::int32_t r = 1; r <= routines.routineCount; ++r) {
      byBase[baseOf(storedName(r))].push_back(r);
      byStored.try_emplace(storedName(r), r);
    }
    for (std::size_t k = 0; k < t.types.size(); ++k) {
      typeByName.try_emplace(t.types[k].name, static_cast<std::int32_t>(k));
    }
    for (std::size_t g = 0; g < t.generics.size(); ++g) {
      genericAt.try_emplace({t.generics[g].scope, t.generics[g].name},
                            static_cast<std::int32_t>(g));
    }
    for (const auto& [m, body] : t.separateBodies) {
      auto it = byStored.find(scope(m)->name + "::" + scope(body)->name);
      if (it != byStored.end()) separateAt.try_emplace({m, scope(body)->name}, it->second);
    }
    // Plain where no other routine bears the name, else qualified.
    display.assign(at(routines.routineCount) + 1, {});
    for (std::int32_t r = 1; r <= routines.routineCount; ++r) {
      const std::string_view stored = storedName(r);
      const std::string_view base = baseOf(stored);
      bool shared = false;
      for (std::int32_t other : byBase[base]) shared |= storedName(other) != stored;
      display[at(r)] = shared || base.size() == stored.size()
                           ? std::string(stored)
                           : std::string(unlimited ? base : base.substr(0, kNameWidth));
    }
  }

  // The scope whose names a scope sees next: its host, or a submodule's parent.
  std::int32_t outer(std::int32_t k) const {
    const Scope& s = *scope(k);
    if (s.kind != ScopeKind::kSubmodule) return s.parent;
    const std::size_t colon = s.ancestor.find(':');
    if (colon != std::string::npos) {
      if (auto it = submodules.find(std::string_view(s.ancestor).substr(colon + 1));
          it != submodules.end())
        return it->second;
      if (auto it = modules.find(std::string_view(s.ancestor).substr(0, colon));
          it != modules.end())
        return it->second;
      return -1;
    }
    auto it = modules.find(s.ancestor);
    return it == modules.end() ? -1 : it->second;
  }

  // The routine a separate module procedure of module scope k stands for.
  std::int32_t separateRoutine(std::int32_t k, std::string_view name) const {
    auto it = separateAt.find({k, name});
    return it == separateAt.end() ? kNone : it->second;
  }

  // What the name stands for in scope k itself, its USE statements left out.
  Meaning own(std::int32_t k, std::string_view name) const {
    Meaning m;
    if (auto it = children.find({k, name}); it != children.end()) {
      m.routine = it->second;
      return m;
    }
    if (const std::int32_t r = separateRoutine(k, name); r != kNone) {
      m.routine = r;
      return m;
    }
    if (auto it = genericAt.find({k, name}); it != genericAt.end()) {
      m.generic = it->second;
      return m;
    }
    m.external = contains(scope(k)->externals, name);
    return m;
  }

  bool isPublic(const Scope& s, std::string_view name) const {
    if (contains(s.privateNames, name)) return false;
    return !s.privateDefault || contains(s.publicNames, name);
  }

  // What the USE statements of scope k bring in under the name.
  Meaning used(std::int32_t k, std::string_view name, int depth) const {
    if (depth > kUseDepth) return {};
    for (const UseStatement& use : scope(k)->uses) {
      std::string_view remote;
      bool named = false;
      for (const auto& [local, target] : use.names) {
        if (local == name) {
          remote = target;
          named = true;
        }
      }
      if (!named) {
        if (use.only) continue;
        remote = name;
        // A renamed entity is not also seen under its own name.
        bool renamedAway = false;
        for (const auto& [local, target] : use.names) renamedAway |= target == name;
        if (renamedAway) continue;
      }
      auto it = modules.find(use.module);
      if (it == modules.end()) continue;
      Meaning m = exported(it->second, remote, depth + 1);
      if (!m.found() && named) m.other = true;
      if (m.found()) return m;
    }
    return {};
  }

  Meaning exported(std::int32_t module, std::string_view name, int depth) const {
    if (!isPublic(*scope(module), name)) return {};
    const Meaning m = own(module, name);
    if (m.found()) return m;
    return used(module, name, depth);
  }

  // A plain name from scope k: innermost scope first, then the external procedures.
  Meaning lookup(std::int32_t k, std::string_view name) const {
    const std::pair<std::int32_t, std::string> key{k, std::string(name)};
    if (auto it = lookupFound.find(key); it != lookupFound.end()) return it->second;
    const Meaning m = lookupAnew(k, name);
    lookupFound.emplace(key, m);
    return m;
  }

  Meaning lookupAnew(std::int32_t k, std::string_view name) const {
    for (std::int32_t s = k; s >= 0; s = outer(s)) {
      Meaning m = own(s, name);
      if (m.routine != kNone || m.generic >= 0) return m;
      if (m.external) break;
      m = used(s, name, 0);
      if (m.other) return m;
      if (m.found() && !m.external) return m;
      if (m.external) break;
    }
    Meaning m;
    auto it = byStored.find(name);
    if (it != byStored.end()) {
      m.routine = it->second;
      return m;
    }
    // A routine that the scopes read do not reach, but the only one of the name.
    auto base = byBase.find(name);
    if (base != byBase.end() && base->second.size() == 1) m.routine = base->second[0];
    return m;
  }

  // Whether a routine takes the site's arguments (`passed` more for a passed object).
  bool accepts(std::int32_t r, const ReferenceSite& site, int passed) const {
    const Scope* s = scope(routineScope[at(r)]);
    if (s == nullptr || site.arguments < 0) return true;
    const std::size_t count = static_cast<std::size_t>(site.arguments + passed);
    if (count > s->dummies.size()) return false;
    const std::size_t positional = count - site.keywords.size();
    for (const std::string& keyword : site.keywords) {
      auto it = std::find(s->dummies.begin(), s->dummies.end(), keyword);
      if (it == s->dummies.end() || static_cast<std::size_t>(it - s->dummies.begin()) < positional)
        return false;
    }
    for (std::size_t i = positional; i < s->dummies.size(); ++i) {
      if (!contains(s->optionals, s->dummies[i]) && !contains(site.keywords, s->dummies[i]))
        return false;
    }
    return true;
  }

  std::vector<std::int32_t> specificsOf(std::int32_t g) const {
    std::vector<std::int32_t> found;
    const Generic& generic = t.generics[static_cast<std::size_t>(g)];
    for (const std::string& name : generic.specifics) {
      const Meaning m = generic.scope >= 0 ? lookup(generic.scope, name) : Meaning{};
      if (m.routine != kNone && !contains(found, m.routine)) found.push_back(m.routine);
    }
    return found;
  }

  // The specific that the site's arguments leave, or kNone when they leave more or none.
  std::int32_t decide(const std::vector<std::int32_t>& specifics, const ReferenceSite& site,
                      int passed) const {
    std::int32_t chosen = kNone;
    int count = 0;
    for (std::int32_t r : specifics) {
      if (accepts(r, site, passed)) {
        chosen = r;
        ++count;
      }
    }
    return count == 1 ? chosen : kNone;
  }

  std::string choiceLine(std::string key, EntryKind kind, std::vector<std::int32_t> candidates) {
    auto [it, added] = choiceByKey.try_emplace(key, choices.size());
    if (added) choices.push_back({key, kind, std::move(candidates)});
    return choices[it->second].name;
  }

  // The name of the line of generic g: its own name, qualified by its scope where it is
  // shared.
  std::string genericLine(std::int32_t g, EntryKind kind) {
    const Generic& generic = t.generics[static_cast<std::size_t>(g)];
    std::string name = generic.name;
    bool shared = byBase.count(name) > 0;
    for (std::size_t other = 0; other < t.generics.size(); ++other) {
      shared |= static_cast<std::int32_t>(other) != g && t.generics[other].name == name;
    }
    if (shared && generic.scope >= 0) name = scope(generic.scope)->name + "::" + name;
    return choiceLine(name, kind, specificsOf(g));
  }

  // ---- Types -------------------------------------------------------------------------------

  const DerivedType* typeNamed(std::string_view name) const {
    auto it = typeByName.find(name);
    return it == typeByName.end() ? nullptr : &t.types[static_cast<std::size_t>(it->second)];
  }

  const TypedName* ownVariable(std::int32_t k, std::string_view name) const {
    for (const TypedName& v : scope(k)->variables) {
      if (v.name == name) return &v;
    }
    return nullptr;
  }

  // A module variable that the USE statements of scope k bring in under the name.
  const TypedName* usedVariable(std::int32_t k, std::string_view name, int depth) const {
    if (depth > kUseDepth) return nullptr;
    for (const UseStatement& use : scope(k)->uses) {
      std::string_view remote = name;
      bool named = false;
      for (const auto& [local, target] : use.names) {
        if (local == name) {
          remote = target;
          named = true;
        }
      }
      if (use.only && !named) continue;
      auto it = modules.find(use.module);
      if (it == modules.end() || !isPublic(*scope(it->second), remote)) continue;
      if (const TypedName* v = ownVariable(it->second, remote)) return v;
      if (const TypedName* v = usedVariable(it->second, remote, depth + 1)) return v;
    }
    return nullptr;
  }

  const TypedName* variable(std::int32_t k, std::string_view name) const {
    for (std::int32_t s = k; s >= 0; s = outer(s)) {
      if (const TypedName* v = ownVariable(s, name)) return v;
      if (const TypedName* v = usedVariable(s, name, 0)) return v;
    }
    return nullptr;
  }

  const TypedName* component(const DerivedType* type, std::string_view name) const {
    for (int depth = 0; type != nullptr && depth < kUseDepth; ++depth) {
      for (const TypedName& c : type->components) {
        if (c.name == name) return &c;
      }
      type = typeNamed(type->parent);
    }
    return nullptr;
  }

  // The declared type of designator parts [0, n): the type's name and whether it is CLASS.
  std::pair<const DerivedType*, bool> typeOf(const ReferenceSite& site,
                                             const std::vector<std::string>& parts, std::size_t n,
                                             int depth) const {
    if (n == 0 || depth > kUseDepth) return {nullptr, false};
    const DerivedType* type = nullptr;
    bool polymorphic = false;
    bool known = false;
    for (const Association& a : site.associations) {
      if (a.name != parts[0]) continue;
      known = true;
      if (!a.guardType.empty()) {
        type = typeNamed(a.guardType);
        polymorphic = a.polymorphic;
      } else if (a.designator.size() == 1 && a.designator[0] == parts[0]) {
        known = false;  // SELECT TYPE (X) outside a guard: X's own declaration
      } else {
        std::tie(type, polymorphic) = typeOf(site, a.designator, a.designator.size(), depth + 1);
      }
    }
    if (!known) {
      const TypedName* v = variable(site.scope, parts[0]);
      if (v == nullptr) return {nullptr, false};
      type = typeNamed(v->type);
      polymorphic = v->polymorphic;
    }
    for (std::size_t i = 1; i < n && type != nullptr; ++i) {
      const TypedName* c = component(type, parts[i]);
      if (c == nullptr) return {nullptr, false};
      type = typeNamed(c->type);
      polymorphic = c->polymorphic;
    }
    return {type, polymorphic};
  }

  // The binding named `name` of the type or its nearest ancestor, with the type that has it.
  std::pair<const Binding*, const DerivedType*> binding(const DerivedType* type,
                                                        std::string_view name) const {
    for (int depth = 0; type != nullptr && depth < kUseDepth; ++depth) {
      for (const Binding& b : type->bindings) {
        if (b.name == name) return {&b, type};
      }
      type = typeNamed(type->parent);
    }
    return {nullptr, nullptr};
  }

  std::int32_t bound(const Binding* b, const DerivedType* owner) const {
    if (b == nullptr || b->deferred || b->procedure.empty() || owner->scope < 0) return kNone;
    return lookup(owner->scope, b->procedure).routine;
  }

  // The procedure that binding `name` of the type, or of its nearest ancestor, names.
  std::int32_t bound(const DerivedType* type, std::string_view name) const {
    const auto [b, owner] = binding(type, name);
    return bound(b, owner);
  }

  bool extends(const DerivedType* type, const DerivedType* ancestor) const {
    for (int depth = 0; type != nullptr && depth < kUseDepth; ++depth) {
      if (type == ancestor) return true;
      type = typeNamed(type->parent);
    }
    return false;
  }

  // The procedures binding `name` of `type` may run: its own and its extensions' overrides.
  std::vector<std::int32_t> overrides(const DerivedType* type, std::string_view name) const {
    const std::pair<const DerivedType*, std::string> key{type, std::string(name)};
    if (auto it = overridesFound.find(key); it != overridesFound.end()) return it->second;
    std::vector<std::int32_t> found;
    const std::int32_t own = bound(type, name);
    if (own != kNone) found.push_back(own);
    for (const DerivedType& other : t.types) {
      if (&other == type || !extends(&other, type)) continue;
      for (const Binding& b : other.bindings) {
        if (b.name != name) continue;
        const std::int32_t r = bound(&b, &other);
        if (r != kNone && !contains(found, r)) found.push_back(r);
      }
    }
    overridesFound.emplace(key, found);
    return found;
  }

  // Every binding of the name in the types read.
  std::vector<std::int32_t> everyBinding(std::string_view name) const {
    std::vector<std::int32_t> found;
    for (const DerivedType& type : t.types) {
      for (const Binding& b : type.bindings) {
        if (b.name != name) continue;
        std::vector<std::int32_t> rs;
        if (!b.specifics.empty()) {
          for (const std::string& s : b.specifics) rs.push_back(bound(&type, s));
        } else {
          rs.push_back(bound(&b, &type));
        }
        for (std::int32_t r : rs) {
          if (r != kNone && !contains(found, r)) found.push_back(r);
        }
      }
    }
    return found;
  }

  // A binding reference X%...%B: the routine, or a candidate line, or nothing known.
  std::string resolveBinding(const ReferenceSite& site, EntryKind kind) {
    const std::string& name = site.designator.back();
    const auto [type, polymorphic] = typeOf(site, site.designator, site.designator.size() - 1, 0);
    const auto [b, owner] = binding(type, name);
    if (b == nullptr) {
      std::vector<std::int32_t> all = everyBinding(name);
      if (all.empty()) return {};
      return choiceLine("%" + name, kind, std::move(all));
    }
    std::vector<std::int32_t> candidates;
    int passed = b->nopass ? 0 : 1;
    if (!b->specifics.empty()) {
      for (const std::string& s : b->specifics) {
        const auto [sb, sowner] = binding(type, s);
        if (sb == nullptr) continue;
        passed = sb->nopass ? 0 : 1;
        const std::vector<std::int32_t> rs = polymorphic || sb->deferred
                                                 ? overrides(type, s)
                                                 : std::vector<std::int32_t>{bound(sb, sowner)};
        for (std::int32_t r : rs) {
          if (r != kNone && !contains(candidates, r)) candidates.push_back(r);
        }
      }
      if (!polymorphic) {
        if (const std::int32_t r = decide(candidates, site, passed); r != kNone) {
          return display[at(r)];
        }
      }
    } else if (!polymorphic && !b->deferred) {
      const std::int32_t r = bound(b, owner);
      if (r != kNone) return display[at(r)];
    } else {
      candidates = overrides(type, name);
    }
    if (candidates.empty()) return {};
    return choiceLine(type->name + "%" + name, kind, std::move(candidates));
  }

  // ---- References --------------------------------------------------------------------------

  // Whether the name is a variable where the site stands (an array, say, that the text
  // search took for a function reference).
  bool isVariable(std::int32_t k, std::string_view name) const {
    for (std::int32_t s = k; s >= 0; s = outer(s)) {
      const Scope& scopeRead = *scope(s);
      if (contains(scopeRead.externals, name)) return false;
      if (contains(scopeRead.locals, name)) return true;
      if (scopeRead.kind == ScopeKind::kProcedure && contains(scopeRead.dummies, name))
        return !contains(scopeRead.procedureDummies, name);
    }
    return false;
  }

  std::string resolveSite(const ReferenceSite& site, EntryKind kind) {
    if (site.none) return std::string(kDropped);
    if (site.designator.size() > 1) return resolveBinding(site, kind);
    if (kind == kFunctionReferenceEntry && isVariable(site.scope, site.designator[0])) {
      return std::string(kDropped);
    }
    const Meaning m = lookup(site.scope, site.designator[0]);
    if (m.routine != kNone) return display[at(m.routine)];
    if (m.generic >= 0) {
      const std::vector<std::int32_t> specifics = specificsOf(m.generic);
      if (const std::int32_t r = decide(specifics, site, 0); r != kNone) return display[at(r)];
      if (specifics.empty()) return t.generics[static_cast<std::size_t>(m.generic)].name;
      return genericLine(m.generic, kind);
    }
    // An ENTRY of a FUNCTION is referenced by its own name, which no scope declares: the name
    // stays, and the walk leads it into the routine that holds the entry.
    if (routines.entryKinds.contains(std::string(withoutTrailingBlanks(site.stored)))) return {};
    // A function reference found only because a generic bears the name, where no generic of
    // it is seen (an intrinsic function or the like), or of a name that a USE brings in as no
    // procedure, or a structure constructor.
    if (kind == kFunctionReferenceEntry &&
        (m.other || byBase.count(site.designator[0]) == 0 || typeNamed(site.designator[0]))) {
      return std::string(kDropped);
    }
    return {};
  }

  // The name a reference entry without a site stands for: the routine's name as shown when
  // one routine bears it.
  std::string plainReference(std::string_view name) const {
    auto it = byBase.find(name);
    if (it != byBase.end() && it->second.size() == 1) return display[at(it->second[0])];
    return std::string(name);
  }
};

// The scope table's sites of logged calls, by the call's index in the site log: few of them
// (a free-form file's CALLs), so a list, not a slot per call.
using LoggedSites = std::vector<std::pair<std::size_t, const ReferenceSite*>>;

using SiteMap =
    std::map<std::pair<std::int32_t, std::string_view>, std::vector<const ReferenceSite*>>;

// A name as the scan stores it: cut to 20 characters unless --unlimited keeps it whole.
std::string_view asStored(std::string_view name, bool unlimited) {
  name = withoutTrailingBlanks(name);
  return unlimited || name.find(':') != std::string_view::npos ? name : name.substr(0, kNameWidth);
}

// The site log written anew with the names resolved: each declaration under the name the chart
// shows, each call to what it resolves to; a call of a generic or a binding left open becomes
// one call of each candidate, marked with the line's name. A CALL resolves by its own site; a
// function reference, of which the log keeps one per statement, as the chart's entry does.
void rewriteSiteLog(SiteLog& log, Resolver& res, const SiteMap& sites, const LoggedSites& logged,
                    bool unlimited) {
  SiteLog out;
  out.recording = true;
  out.declarations.reserve(log.declarations.size());
  const auto named = [&out](NameSite site, std::string_view name) {
    site.name = siteNameNumber(out.names, name);
    return site;
  };
  std::vector<std::int32_t> routineOf;  // per declaration: its routine, 0 when refused
  std::int32_t stored = 0;
  for (const DeclarationSite& d : log.declarations) {
    // An ENTRY is no routine of its own: its name stays as written, its calls the holder's.
    if (d.entry) {
      routineOf.push_back(stored);
      out.declarations.push_back({named(d.site, siteName(log, d.site)), d.refused, true});
      continue;
    }
    routineOf.push_back(d.refused ? 0 : ++stored);
    const std::string name = d.refused ? res.plainReference(std::string(siteName(log, d.site)))
                                       : res.display[at(stored)];
    out.declarations.push_back({named(d.site, name), d.refused});
  }
  // Routines that some site of the scope table is in: the others' calls are decided by their
  // names alone, so each name is resolved once (-1 not yet; -2 a generic's or binding's line).
  std::vector<std::uint8_t> withSites(at(stored) + 1, 0);
  for (const auto& [key, _] : sites) {
    if (key.first > 0 && key.first <= stored) withSites[at(key.first)] = 1;
  }
  std::vector<std::int32_t> byName(siteNameCount(log.names), -1);
  std::vector<std::string> targets;
  std::unordered_set<std::string> done;
  // The calls are written anew over the old ones, so that the log is never held twice: the
  // sites of call c go where the calls read before it stood, and wait in `pending` until there
  // is room (a generic's candidates are several sites of one call).
  std::deque<CallSite>& calls = log.calls;
  std::deque<CallSite> pending;
  std::size_t written = 0;
  std::size_t nextLogged = 0;  // the first of `logged` not before call c
  std::size_t emitted = 0;     // the calls of the new log so far
  CallHolders holders;
  const auto emit = [&pending, &emitted](const CallSite& site) {
    pending.push_back(site);
    ++emitted;
  };
  for (std::size_t c = 0; c < calls.size(); ++c) {
    for (; written < c && !pending.empty(); pending.pop_front()) calls[written++] = pending.front();
    const CallSite call = calls[c];
    const std::size_t passedFrom = holders.next;
    const std::int32_t declaration = holderOf(log.declarations, holders, c);
    for (std::size_t d = passedFrom; d < holders.next; ++d) {
      out.declarations[d].firstCall = static_cast<std::int32_t>(emitted);
    }
    const std::string_view name = siteNameText(log.names, call.name);
    const std::int32_t r = routineOf[at(declaration)];
    const EntryKind kind = callKind(call);
    const DeclarationSite& holder = out.declarations[at(declaration)];
    targets.clear();
    while (nextLogged < logged.size() && logged[nextLogged].first < c) ++nextLogged;
    if (nextLogged < logged.size() && logged[nextLogged].first == c) {
      targets.push_back(res.resolveSite(*logged[nextLogged].second, kind));
    } else if (auto it = r != 0 && withSites[at(r)] != 0
                             ? sites.find({r, asStored(name, unlimited)})
                             : sites.end();
               it != sites.end()) {
      for (const ReferenceSite* site : it->second) targets.push_back(res.resolveSite(*site, kind));
    } else {
      std::int32_t& target = byName[at(call.name)];
      if (target == -1) {
        const std::string plain = res.plainReference(name);
        target = res.choiceByKey.count(plain) != 0 ? -2 : siteNameNumber(out.names, plain);
      }
      if (target >= 0) {
        // A free-form FUNCTION statement's own name is no call.
        if (kind == kFunctionReferenceEntry && holder.site.file == call.file &&
            holder.site.line == static_cast<std::int32_t>(call.line) &&
            holder.site.name == target) {
          continue;
        }
        CallSite same = call;
        same.name = target;
        emit(same);
        continue;
      }
      targets.emplace_back();
    }
    done.clear();
    for (std::string& target : targets) {
      if (target == kDropped) continue;
      if (target.empty()) target = res.plainReference(name);
      // A free-form FUNCTION statement's own name is no call.
      if (kind == kFunctionReferenceEntry && holder.site.file == call.file &&
          holder.site.line == static_cast<std::int32_t>(call.line) &&
          siteName(out, holder.site) == target) {
        continue;
      }
      if (targets.size() > 1 && !done.insert(target).second) continue;
      auto choice = res.choiceByKey.find(target);
      if (choice == res.choiceByKey.end()) {
        emit(callAt(named(siteOfCall(call), target)));
        continue;
      }
      for (std::int32_t candidate : res.choices[choice->second].candidates) {
        out.candidates.push_back({emitted, siteNameNumber(out.names, target)});
        emit(callAt(named(siteOfCall(call), res.display[at(candidate)])));
      }
    }
  }
  for (std::size_t d = holders.next; d < out.declarations.size(); ++d) {
    out.declarations[d].firstCall = static_cast<std::int32_t>(emitted);
  }
  calls.resize(written);
  calls.insert(calls.end(), pending.begin(), pending.end());
  out.calls = std::move(calls);
  log = std::move(out);
}

void appendEntry(NameList& list, std::string_view name, std::int32_t kind) {
  ++list.nameCount;
  list.text.append(name);
  list.starts.push_back(static_cast<std::uint32_t>(list.text.size()));
  list.kinds.push_back(kind);
}

}  // namespace

void resolveNames(const ScopeTable& table, NameList& names, RoutineIndex& routines,
                  SiteLog& siteLog, ResolutionRules rules) {
  if (!table.needed) return;
  const bool unlimited = rules.unlimited;
  Resolver res(table, names, routines, unlimited);
  res.index();

  // The sites of each routine's reference entries, by the name stored.
  SiteMap sites;
  LoggedSites logged;
  for (const ReferenceSite& site : table.sites) {
    sites[{site.routine, asStored(site.stored, unlimited)}].push_back(&site);
    if (site.logged >= 0 && at(site.logged) < siteLog.calls.size()) {
      logged.emplace_back(at(site.logged), &site);
    }
  }
  // By call, the last site noted for a call counting.
  std::stable_sort(logged.begin(), logged.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto kept = std::unique(logged.rbegin(), logged.rend(),
                                [](const auto& a, const auto& b) { return a.first == b.first; });
  logged.erase(logged.begin(), kept.base());

  NameList list;
  list.rules = names.rules;
  list.starts.assign(2, 0);
  list.kinds.assign(1, 0);
  RoutineIndex index;
  index.decl.assign(1, 0);
  const NameList& old = names;
  for (std::int32_t r = 1; r <= routines.routineCount; ++r) {
    const std::int32_t decl = routines.decl[at(r)];
    const std::string& own = res.display[at(r)];
    appendEntry(list, own, old.kinds[at(decl)]);
    ++index.routineCount;
    index.decl.push_back(list.nameCount);
    std::unordered_set<std::string> shown{own};
    bool ownCallShown = false;
    for (std::int32_t p = decl + 1; p < routines.decl[at(r + 1)]; ++p) {
      const std::string_view name = nameAt(old, p);
      const auto kind = static_cast<EntryKind>(old.kinds[at(p)]);
      std::vector<std::string> targets;
      auto it = sites.find({r, name});
      if (it == sites.end()) {
        targets.push_back(res.plainReference(name));
      } else {
        for (const ReferenceSite* site : it->second) {
          std::string target = res.resolveSite(*site, kind);
          targets.push_back(target.empty() ? res.plainReference(name) : std::move(target));
        }
      }
      for (std::string& target : targets) {
        if (target == kDropped) continue;
        // A call of the routine's own name is kept with --prune, once, as the scan keeps it.
        if (target == own && kind == kCallEntry && rules.prune && !ownCallShown) {
          ownCallShown = true;
          appendEntry(list, target, kind);
          continue;
        }
        if (shown.insert(target).second) appendEntry(list, target, kind);
      }
    }
  }
  // The lines of generics and bindings, each with its candidates.
  for (const Resolver::Choice& choice : res.choices) {
    const bool function = choice.kind == kFunctionReferenceEntry;
    appendEntry(list, choice.name, function ? kFunctionEntry : kSubroutineEntry);
    ++index.routineCount;
    index.decl.push_back(list.nameCount);
    for (std::int32_t r : choice.candidates) {
      appendEntry(list, res.display[at(r)],
                  function ? kCandidateReferenceEntry : kCandidateCallEntry);
    }
  }
  index.decl.push_back(list.nameCount + 1);
  if (siteLog.recording) rewriteSiteLog(siteLog, res, sites, logged, unlimited);
  list.lookup = std::move(names.lookup);
  names = std::move(list);
  // The routines keep their numbers, so the ENTRY points still lead into their holders.
  index.entryPoints = std::move(routines.entryPoints);
  routines = std::move(index);
}

}  // namespace callmap
