/*
 * Follows Fortran statements one by one and builds in a ScopeTable the scopes, derived types,
 * generics, associations and reference sites found in them. beginScopeFile resets the state of a
 * file, then noteScopeStatement takes each statement in source order, keeping in `open` a stack of
 * indices into `scopes`. A procedure head leaves its scope in `declaring`, which storageName and
 * noteRoutineStored read, so they must run before the next statement is noted. noteCallSite and
 * noteFunctionSite record references against the innermost scope and the associations in force at
 * that moment. noteFunctionAliases is a separate, lighter walk with its own state.
 */
#include "scanner/scope_table.h"

#include <algorithm>
#include <array>

#include "base/text_field.h"
#include "scanner/free_form_recognition.h"
#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Where the item of a list that begins at `i` ends: at the next "," at the top level of its
// parentheses and brackets, outside character constants, or at `end`.
std::size_t topLevelItemEnd(std::string_view text, std::size_t i, std::size_t end) {
  // In "A(1,2),B" read from 0, the comma at 3 is at depth 1 and is passed over, so the result is
  // 6, the comma before B.
  int depth = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // The loop's own ++i then lands on the position constantEnd gave, so commas and parentheses
      // inside a character constant are not counted.
      i = constantEnd(text, i) - 1;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  return end;
}

// The items of a list at the top level of its parentheses, from `i` to `end`, blanks trimmed.
std::vector<std::string_view> topLevelItems(std::string_view text, std::size_t i, std::size_t end) {
  std::vector<std::string_view> items;
  // The list is cut at each comma found, and the piece after the last comma is pushed too, even
  // when it is blank: "A," gives two items, A and an empty one.
  for (std::size_t start = i;;) {
    const std::size_t stop = topLevelItemEnd(text, start, end);
    items.push_back(text.substr(start, stop - start));
    if (stop >= end) break;
    start = stop + 1;
  }
  for (std::string_view& item : items) {
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  }
  // A list of nothing but blanks comes out of the loop as one empty item. Dropping it lets callers
  // tell "no list" by items.empty(), as noteAccess does for a bare PRIVATE.
  if (items.size() == 1 && items[0].empty()) items.clear();
  return items;
}

// The leading name of an item ("A(:)" gives A, "B = 1" gives B).
std::string_view leadingName(std::string_view item) {
  // The capital letter test turns away items that begin with a digit, a sign or "*", so listNames
  // passes over a "*" among the dummies.
  const std::string_view name = wordAt(item, 0);
  return !name.empty() && isCapitalLetter(name[0]) ? name : std::string_view{};
}

// The leading names of the items of a list from `i` to `end`, items without one passed over.
std::vector<std::string_view> listNames(std::string_view text, std::size_t i, std::size_t end) {
  std::vector<std::string_view> names;
  for (std::string_view item : topLevelItems(text, i, end)) {
    if (!leadingName(item).empty()) names.push_back(leadingName(item));
  }
  return names;
}

// The position of a "::" outside parentheses and constants, or npos.
std::size_t doubleColon(std::string_view text) {
  // The depth keeps a stride such as X(1::2) from being taken for the separator of a declaration.
  // The loop stops one character short of the end because it looks at two at a time.
  int depth = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      i = constantEnd(text, i) - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ':' && text[i + 1] == ':' && depth == 0) {
      return i;
    }
  }
  return npos;
}

// The position after the "=>" in an item, or npos.
std::size_t afterArrow(std::string_view item) {
  // In "B => X%C" the arrow is at 2 and the result is 5, the position of X.
  const std::size_t arrow = item.find("=>");
  return arrow == npos ? npos : skipBlanks(item, arrow + 2);
}

// A designator X%A(I)%B: its names, from `i`; `end` is set past it (past a final "(...)" too,
// whose position goes to `arguments`, or npos when it has none).
std::vector<std::string> designatorAt(std::string_view text, std::size_t i, std::size_t& end,
                                      std::size_t& arguments) {
  // "OBJ%ITEMS(I)%RUN(A, B)" gives OBJ, ITEMS and RUN, with `arguments` at the "(" after RUN.
  // Reading stops at whatever does not carry on the chain with "%" and a name.
  std::vector<std::string> parts;
  arguments = npos;
  for (;;) {
    i = skipBlanks(text, i);
    const std::string_view name = wordAt(text, i);
    if (name.empty() || !isCapitalLetter(name[0])) break;
    parts.emplace_back(name);
    i = skipBlanks(text, i + name.size());
    // Each name starts again without arguments, so the subscripts of an inner part, the (I) of
    // ITEMS(I)%RUN, are not mistaken for the argument list of the last part.
    arguments = npos;
    while (i < text.size() && text[i] == '(') {
      const std::size_t close = closingParenthesis(text, i);
      // An unclosed "(" leaves i on it. The test for "%" below then fails and ends the designator
      // there, before the parenthesis.
      if (close == npos) break;
      arguments = i;
      i = skipBlanks(text, close);
    }
    if (i >= text.size() || text[i] != '%') break;
    ++i;
  }
  end = i;
  return parts;
}

// The argument count and keywords of an argument list at `open`: its items as topLevelItems
// finds them, taken one by one as the list is read rather than gathered first.
void noteArguments(std::string_view text, std::size_t open, ReferenceSite& site) {
  // A reference without parentheses counts as zero arguments, the same as "()". An unclosed list
  // returns further down and leaves the count as the site was made with.
  if (open == npos) {
    site.arguments = 0;
    return;
  }
  const std::size_t close = closingParenthesis(text, open);
  if (close == npos) return;
  std::int32_t items = 0;
  bool empty = true;  // every item so far is blank
  const auto noteItem = [&](std::size_t from, std::size_t to) {
    ++items;
    std::string_view item = text.substr(from, to - from);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (item.empty()) return;
    empty = false;
    const std::string_view name = leadingName(item);
    // An item is a keyword argument when its leading name is followed by a single "=". N=3 gives
    // the keyword N, while N==3 is a comparison and counts only as an item, as does a name
    // followed by "=>".
    const std::size_t eq = skipBlanks(item, name.size());
    if (!name.empty() && eq < item.size() && item[eq] == '=' &&
        (eq + 1 >= item.size() || (item[eq + 1] != '=' && item[eq + 1] != '>'))) {
      site.keywords.emplace_back(name);
    }
  };
  // closingParenthesis gives the position past the ")", so one less is the ")" itself, the
  // exclusive end of the list.
  const std::size_t end = close - 1;
  for (std::size_t start = open + 1;;) {
    const std::size_t stop = topLevelItemEnd(text, start, end);
    noteItem(start, stop);
    if (stop >= end) break;
    start = stop + 1;
  }
  // The loop sees "()" as one blank item, which must count as none. "(,)" stays at two, and "(A,
  // KEY=2)" gives two with the keyword KEY.
  site.arguments = items == 1 && empty ? 0 : items;
}

// The result is -1 outside every scope. Callers must test for it before they index `scopes` with
// it.
std::int32_t innermost(const ScopeTable& t) {
  return t.open.empty() ? -1 : t.open.back();
}

// The innermost open scope of a program unit (not an interface body).
std::int32_t innermostUnit(const ScopeTable& t) {
  // Interface bodies and BLOCK constructs are stepped over, so a procedure is qualified by the
  // module, submodule, program or procedure around it and not by one of these.
  for (auto k = t.open.rbegin(); k != t.open.rend(); ++k) {
    const ScopeKind kind = t.scopes[static_cast<std::size_t>(*k)].kind;
    if (kind != ScopeKind::kBody && kind != ScopeKind::kBlock) return *k;
  }
  return -1;
}

Scope& scopeAt(ScopeTable& t, std::int32_t k) {
  return t.scopes[static_cast<std::size_t>(k)];
}

// Scopes are only ever added to `scopes`. Closing one merely shortens `open`, so an index kept in
// a parent, a site or a derived type goes on naming the same scope.
std::int32_t openScope(ScopeTable& t, ScopeKind kind, std::string_view name) {
  Scope s;
  s.kind = kind;
  s.name = name;
  // The parent has to be read before the new index goes onto `open`, or the scope would become its
  // own parent.
  s.parent = innermost(t);
  t.scopes.push_back(std::move(s));
  const auto k = static_cast<std::int32_t>(t.scopes.size() - 1);
  t.open.push_back(k);
  return k;
}

// The module a scope's separate module procedures belong to: a module's own name, a
// submodule's ancestor module.
std::string rootModule(const ScopeTable& t, std::int32_t k) {
  // A submodule's ancestor is kept as written between its parentheses, without blanks: both "M"
  // and "M:S1" give M.
  const Scope& s = t.scopes[static_cast<std::size_t>(k)];
  if (s.kind == ScopeKind::kModule) return s.name;
  const std::size_t colon = s.ancestor.find(':');
  return colon == npos ? s.ancestor : s.ancestor.substr(0, colon);
}

// The dummy arguments of a declaration head: the names in the "(...)" after its name. The name
// is the first whole word of it followed by "(": the head's keywords and type may hold its
// letters (the F of FUNCTION, the OUT of SUBROUTINE) or the name itself (TYPE(T) FUNCTION T(X)).
std::vector<std::string> dummiesOf(std::string_view text, std::string_view name) {
  std::vector<std::string> dummies;
  std::size_t open = npos;
  // For "TYPE(T) FUNCTION T(X)" the search passes the T of TYPE and that of FUNCTION as parts of
  // longer words, and the (T) because ")" follows it, and settles on T(X). An empty name is
  // refused since find would match it at every position.
  for (std::size_t at = text.find(name); at != npos && !name.empty();
       at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if (at > 0 && isNameCharacter(text[at - 1])) continue;
    if (end < text.size() && isNameCharacter(text[end])) continue;
    const std::size_t after = skipBlanks(text, end);
    if (after < text.size() && text[after] == '(') {
      open = after;
      break;
    }
  }
  // A head without parentheses, such as SUBROUTINE S, has no dummies.
  if (open == npos) return dummies;
  const std::size_t close = closingParenthesis(text, open);
  if (close == npos) return dummies;
  for (std::string_view name : listNames(text, open + 1, close - 1)) dummies.emplace_back(name);
  return dummies;
}

// A procedure declared: its scope opened and its qualified name set.
void openProcedure(ScopeTable& t, std::string_view text, std::string_view name, bool separate,
                   bool modulePrefix) {
  // A procedure or program without CONTAINS holds no internal procedure: one that has no END
  // ends where the next declaration begins.
  while (!t.open.empty()) {
    // Only procedures and programs that have not met CONTAINS are popped. A module, a submodule or
    // a host after its CONTAINS stays open and becomes the host of the new procedure.
    const Scope& top = scopeAt(t, t.open.back());
    if ((top.kind != ScopeKind::kProcedure && top.kind != ScopeKind::kProgram) || top.contains)
      break;
    t.open.pop_back();
  }
  // The host must be looked up after the popping and before the new scope is opened. Earlier it
  // could be a procedure that has already ended, later it would be the new procedure itself.
  const std::int32_t host = innermostUnit(t);
  const std::int32_t k = openScope(t, ScopeKind::kProcedure, name);
  Scope& s = scopeAt(t, k);
  s.dummies = dummiesOf(text, name);
  // This marks the current statement as a declaration until noteScopeStatement takes the next one.
  t.declaring = k;
  // With no unit around it the procedure is an external one, known by its bare name.
  if (host < 0) {
    s.qualified = name;
    return;
  }
  t.needed = true;
  const Scope& h = t.scopes[static_cast<std::size_t>(host)];
  // An internal procedure is qualified by its host's whole name (M::HOST::NAME).
  std::string qualifier = h.kind == ScopeKind::kProcedure ? h.qualified : h.name;
  // A separate module procedure belongs to the module that declares its interface, not to the
  // submodule holding its body. In SUBMODULE (M:S1) S2, a MODULE PROCEDURE P becomes M::P, while
  // an ordinary procedure Q there becomes S2::Q.
  if (h.kind == ScopeKind::kSubmodule && (separate || modulePrefix)) {
    qualifier = rootModule(t, host);
  }
  s.qualified = qualifier + "::" + std::string(name);
  if (separate) {
    // The dummies of a MODULE PROCEDURE body are those of its interface in the module.
    const std::string module = rootModule(t, host);
    // The pairs were stored by noteInterfaceStatement as module scope and body scope, so only
    // interfaces noted before this statement can be found. If several match, the last one's
    // dummies and optionals stand.
    for (const auto& [m, body] : t.separateBodies) {
      const Scope& b = t.scopes[static_cast<std::size_t>(body)];
      if (t.scopes[static_cast<std::size_t>(m)].name == module && b.name == name) {
        s.dummies = b.dummies;
        s.optionals = b.optionals;
      }
    }
  }
}

// Closes the innermost scope of the given kinds, and every scope inside it.
void closeScope(ScopeTable& t, std::initializer_list<ScopeKind> kinds) {
  // The search runs from the innermost scope outwards, and resize(n) drops the match with all that
  // is still open inside it. When no scope of these kinds is open, the stack is left as it was.
  for (std::size_t n = t.open.size(); n-- > 0;) {
    const ScopeKind kind = t.scopes[static_cast<std::size_t>(t.open[n])].kind;
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
      t.open.resize(n);
      return;
    }
  }
}

// The word after END (END SUBROUTINE, ENDMODULE), or empty.
std::string_view endWord(std::string_view text) {
  // A bare END gives empty too, just like a statement that does not begin with END, which is why
  // callers test for text == "END" on its own.
  if (!text.starts_with("END")) return {};
  return wordAt(text, skipBlanks(text, 3));
}

// TYPE(t) or CLASS(t) at `i`: the type name; `end` set past the ")".
std::string_view derivedTypeAt(std::string_view text, std::size_t i, bool& polymorphic,
                               std::size_t& end) {
  // On each early return `polymorphic` and `end` keep the values the caller gave them, so both
  // must be set before the call.
  const std::string_view word = wordAt(text, i);
  if (word != "TYPE" && word != "CLASS") return {};
  const std::size_t open = skipBlanks(text, i + word.size());
  if (open >= text.size() || text[open] != '(') return {};
  const std::size_t close = closingParenthesis(text, open);
  if (close == npos) return {};
  polymorphic = word == "CLASS";
  end = close;
  const std::size_t name = skipBlanks(text, open + 1);
  return wordAt(text, name);
}

bool hasAttribute(std::string_view attributes, std::string_view word) {
  // Whole first words of the items are compared, so an attribute with parentheses, such as
  // INTENT(IN), is matched by its name alone and what stands inside them is not searched.
  for (std::string_view item : topLevelItems(attributes, 0, attributes.size())) {
    if (wordAt(item, 0) == word) return true;
  }
  return false;
}

// DOUBLE stands for DOUBLE PRECISION in two words. PROCEDURE is listed because PROCEDURE(IFACE) ::
// F declares names just as a type does.
constexpr std::string_view kTypeWords[] = {"INTEGER", "REAL",     "DOUBLE",    "DOUBLEPRECISION",
                                           "COMPLEX", "LOGICAL",  "CHARACTER", "TYPE",
                                           "CLASS",   "PROCEDURE"};

// A type declaration statement: its variables and OPTIONAL and EXTERNAL attributes.
bool noteDeclaration(ScopeTable& t, std::string_view text, std::string_view first) {
  if (std::find(std::begin(kTypeWords), std::end(kTypeWords), first) == std::end(kTypeWords))
    return false;
  // Only the form with "::" is read, as the names are taken from what follows it.
  const std::size_t colons = doubleColon(text);
  if (colons == npos) return false;
  bool polymorphic = false;
  std::size_t typeEnd = first.size();
  const std::string_view type = derivedTypeAt(text, 0, polymorphic, typeEnd);
  // The search begins past TYPE(...) or CLASS(...). In "CLASS(SHAPE), OPTIONAL :: S" typeEnd is
  // 12, the comma is at 12 and the "::" at 23, so the attributes are " OPTIONAL ". A comma after
  // the "::" only separates names.
  const std::size_t comma = text.find(',', typeEnd);
  const std::string_view attributes =
      comma != npos && comma < colons ? text.substr(comma + 1, colons - comma - 1) : "";
  const auto names = listNames(text, colons + 2, text.size());
  const std::int32_t k = innermost(t);
  // Within a type definition the names are components of the type and must not reach the scope
  // around it. Components of an intrinsic type are kept with an empty type name, procedure
  // components are not kept.
  if (t.typeOpen >= 0) {
    if (first == "PROCEDURE") return true;
    for (std::string_view n : names) {
      t.types[static_cast<std::size_t>(t.typeOpen)].components.push_back(
          {std::string(n), std::string(type), polymorphic});
    }
    return true;
  }
  if (k < 0) return true;
  Scope& s = scopeAt(t, k);
  const bool optional = hasAttribute(attributes, "OPTIONAL");
  const bool external = hasAttribute(attributes, "EXTERNAL");
  // Names that stand for procedures are kept apart from plain data. Data names become locals only
  // in a procedure, program or BLOCK, so a module's or interface body's data is not listed among
  // them.
  const bool procedure = first == "PROCEDURE" || external;
  for (std::string_view n : names) {
    if (optional) s.optionals.emplace_back(n);
    if (external) s.externals.emplace_back(n);
    if (procedure) {
      s.procedureDummies.emplace_back(n);
    } else if (s.kind == ScopeKind::kProcedure || s.kind == ScopeKind::kProgram ||
               s.kind == ScopeKind::kBlock) {
      s.locals.emplace_back(n);
    }
    // Only variables of a derived type are recorded with their type. An intrinsic type leaves
    // `type` empty.
    if (!type.empty() && first != "PROCEDURE") {
      s.variables.push_back({std::string(n), std::string(type), polymorphic});
    }
  }
  if (hasAttribute(attributes, "PUBLIC")) {
    for (std::string_view n : names) s.publicNames.emplace_back(n);
  }
  if (hasAttribute(attributes, "PRIVATE")) {
    for (std::string_view n : names) s.privateNames.emplace_back(n);
  }
  return true;
}

// A binding statement inside a type's CONTAINS.
void noteBinding(ScopeTable& t, std::string_view text, std::string_view first) {
  // Requires an open type definition, since typeOpen is used as an index without a test.
  DerivedType& type = t.types[static_cast<std::size_t>(t.typeOpen)];
  const std::size_t colons = doubleColon(text);
  std::string_view attributes;
  std::size_t listStart = 0;
  if (colons != npos) {
    // The attributes run from the start of the statement and so include its first word. Without a
    // "::" there are none and the list begins right after that word.
    attributes = text.substr(0, colons);
    listStart = colons + 2;
  } else {
    listStart = first.size();
  }
  if (first == "GENERIC") {
    // GENERIC :: G => B1, B2 (an OPERATOR(...) generic is no name to call).
    const std::string_view rest = text.substr(listStart);
    const std::size_t arrow = rest.find("=>");
    if (arrow == npos) return;
    Binding b;
    const auto names = topLevelItems(rest, 0, arrow);
    b.name = names.empty() ? std::string_view{} : leadingName(names[0]);
    if (b.name.empty() || rest.substr(0, arrow).find('(') != npos) return;
    // "GENERIC :: G => B1, B2" gives the binding G with the specifics B1 and B2, and its procedure
    // name is left unset.
    for (std::string_view name : listNames(rest, arrow + 2, rest.size()))
      b.specifics.emplace_back(name);
    type.bindings.push_back(std::move(b));
    return;
  }
  if (first == "FINAL") return;  // called by the compiler, never by name
  const bool deferred = attributes.find("DEFERRED") != npos;
  const bool nopass = attributes.find("NOPASS") != npos;
  // The attributes hold for every item of the list. "PROCEDURE, NOPASS :: RUN => RUN_IMPL, STOP"
  // gives RUN bound to RUN_IMPL and STOP bound to STOP, both nopass. A deferred binding gets an
  // empty procedure name, as it has no body of its own.
  for (std::string_view item : topLevelItems(text, listStart, text.size())) {
    Binding b;
    b.name = leadingName(item);
    if (b.name.empty()) continue;
    const std::size_t target = afterArrow(item);
    b.procedure = deferred ? ""
                           : std::string(target == npos ? item.substr(0, b.name.size())
                                                        : wordAt(item, target));
    b.deferred = deferred;
    b.nopass = nopass;
    type.bindings.push_back(std::move(b));
  }
}

// TYPE name, TYPE, attributes :: name: a derived type's definition begins.
bool opensTypeDefinition(ScopeTable& t, std::string_view text, std::string_view first) {
  // False means that the statement is something else and the caller should go on with it. "TYPE,
  // EXTENDS(SHAPE) :: CIRCLE" records CIRCLE with the parent SHAPE.
  if (first != "TYPE") return false;
  std::size_t i = skipBlanks(text, 4);
  if (i < text.size() && text[i] == '(') return false;  // TYPE(t) :: x declares variables
  if (wordIs(text, i, "IS")) return false;
  const std::size_t colons = doubleColon(text);
  DerivedType type;
  type.scope = innermost(t);
  if (colons != npos) {
    const std::string_view attributes = text.substr(0, colons);
    const std::size_t extends = attributes.find("EXTENDS");
    if (extends != npos) {
      const std::size_t open = skipBlanks(attributes, extends + 7);
      if (open < attributes.size() && attributes[open] == '(') {
        type.parent = wordAt(attributes, skipBlanks(attributes, open + 1));
      }
    }
    i = skipBlanks(text, colons + 2);
  } else if (i == 4) {
    return false;  // TYPEX = 1
  }
  type.name = wordAt(text, i);
  if (type.name.empty()) return false;
  if (colons != npos && type.scope >= 0) {
    const std::string_view attributes = text.substr(0, colons);
    // The first four characters, the word TYPE, are cut off, so that the attributes after the
    // first comma become items of their own.
    if (hasAttribute(attributes.substr(4), "PUBLIC"))
      scopeAt(t, type.scope).publicNames.push_back(type.name);
    if (hasAttribute(attributes.substr(4), "PRIVATE"))
      scopeAt(t, type.scope).privateNames.push_back(type.name);
  }
  // The record is moved away here, so its name and scope have to be used before this line. From
  // now until END TYPE, typeOpen sends each statement to this type.
  t.types.push_back(std::move(type));
  t.typeOpen = static_cast<std::int32_t>(t.types.size() - 1);
  t.typeContains = false;
  t.needed = true;
  return true;
}

void noteUse(ScopeTable& t, std::string_view text) {
  // Three ways of writing it lead to the module name: "USE, INTRINSIC :: M", "USE :: M" and "USE
  // M".
  std::size_t i = skipBlanks(text, 3);
  if (i < text.size() && text[i] == ',') {
    const std::size_t colons = doubleColon(text);
    if (colons == npos) return;
    i = skipBlanks(text, colons + 2);
  } else if (i < text.size() && text[i] == ':') {
    i = skipBlanks(text, i + 2);
  } else if (i == 3) {
    return;  // USEX = 1
  }
  UseStatement use;
  use.module = wordAt(text, i);
  if (use.module.empty()) return;
  std::size_t rest = skipBlanks(text, i + use.module.size());
  if (rest < text.size() && text[rest] == ',') {
    rest = skipBlanks(text, rest + 1);
    if (wordIs(text, rest, "ONLY")) {
      const std::size_t colon = skipBlanks(text, rest + 4);
      if (colon < text.size() && text[colon] == ':') {
        // With ONLY the names are all that is taken from the module, and "ONLY:" with nothing
        // after it leaves the list empty. Without it the names are just renames on top of
        // everything else the module offers.
        use.only = true;
        rest = colon + 1;
      }
    }
    for (std::string_view item : topLevelItems(text, rest, text.size())) {
      const std::string_view local = leadingName(item);
      if (local.empty() || local == "OPERATOR" || local == "ASSIGNMENT") continue;
      // Each pair is the local name and the module's own name: "ONLY: F, G => H" gives (F, F) and
      // (G, H).
      const std::size_t remote = afterArrow(item);
      use.names.emplace_back(local, remote == npos ? local : wordAt(item, remote));
    }
  }
  const std::int32_t k = innermost(t);
  if (k >= 0) scopeAt(t, k).uses.push_back(std::move(use));
}

// PUBLIC, PRIVATE, with or without names.
bool noteAccess(ScopeTable& t, std::string_view text, std::string_view first) {
  if (first != "PUBLIC" && first != "PRIVATE") return false;
  const std::int32_t k = innermost(t);
  // The statement is still reported as dealt with when there is no scope to put it in.
  if (k < 0 || t.typeOpen >= 0) return true;
  Scope& s = scopeAt(t, k);
  const std::size_t colons = doubleColon(text);
  const std::size_t start = colons != npos ? colons + 2 : first.size();
  const auto items = topLevelItems(text, start, text.size());
  // Without names the statement sets the default of the whole scope: PRIVATE turns privateDefault
  // on, PUBLIC turns it off.
  if (items.empty()) {
    s.privateDefault = first == "PRIVATE";
    return true;
  }
  for (std::string_view item : items) {
    if (leadingName(item).empty()) continue;
    (first == "PUBLIC" ? s.publicNames : s.privateNames).emplace_back(leadingName(item));
  }
  return true;
}

// ASSOCIATE (A => X%B, ...) and SELECT TYPE (A => X%B) or SELECT TYPE (X).
void noteAssociations(ScopeTable& t, std::string_view text, std::size_t open) {
  const std::size_t close = closingParenthesis(text, open);
  if (close == npos) return;
  for (std::string_view item : topLevelItems(text, open + 1, close - 1)) {
    Association a;
    const std::size_t target = afterArrow(item);
    a.name = leadingName(item);
    std::size_t end = 0;
    std::size_t arguments = 0;
    // Without "=>" the designator is read from the item itself, so SELECT TYPE (X) associates X
    // with X. SELECT TYPE (P => THIS%NODE) gives P with the designator THIS, NODE.
    a.designator = designatorAt(item, target == npos ? 0 : target, end, arguments);
    if (!a.name.empty()) t.associations.push_back(std::move(a));
  }
}

// TYPE IS (T), CLASS IS (T), CLASS DEFAULT: the selector's type within the guard.
void noteGuard(ScopeTable& t, std::string_view text, std::string_view first) {
  if (t.selectDepths.empty()) return;
  // The depth stored for a SELECT TYPE is the number of associations just after its selector was
  // added, so a depth of 3 puts the selector at index 2. Zero marks a SELECT without a selector.
  const std::size_t depth = static_cast<std::size_t>(t.selectDepths.back());
  if (depth == 0 || depth > t.associations.size()) return;
  Association& selector = t.associations[depth - 1];
  const std::size_t is = skipBlanks(text, first.size());
  if (wordIs(text, is, "DEFAULT")) {
    // CLASS DEFAULT tells nothing about the type, so the type of the guard before it must not
    // linger.
    selector.guardType.clear();
    return;
  }
  if (!wordIs(text, is, "IS")) return;
  const std::size_t open = skipBlanks(text, is + 2);
  if (open >= text.size() || text[open] != '(') return;
  const std::string_view type = wordAt(text, skipBlanks(text, open + 1));
  // TYPE IS (REAL) names an intrinsic type: the guard gives no derived type.
  selector.guardType = type;
  // CLASS IS also admits extensions of the named type, whereas TYPE IS fixes the type exactly.
  selector.polymorphic = first == "CLASS";
}

// MODULE PROCEDURE or PROCEDURE and a list of names (not MODULE SUBROUTINE, a body).
bool isProcedureList(std::string_view text, std::string_view first) {
  if (first == "PROCEDURE") return true;
  return first == "MODULE" && wordIs(text, skipBlanks(text, 6), "PROCEDURE");
}

// The names of such a list.
std::vector<std::string_view> procedureListNames(std::string_view text, std::string_view first) {
  std::size_t i = first.size();
  // The 9 is the length of PROCEDURE. In "MODULE PROCEDURE A, B" the word starts at 7, so the list
  // is read from 16. A "::" overrides this start.
  if (first == "MODULE") i = skipBlanks(text, i) + 9;
  const std::size_t colons = doubleColon(text);
  if (colons != npos) i = colons + 2;
  return listNames(text, i, text.size());
}

// A statement inside an interface block.
void noteInterfaceStatement(ScopeTable& t, std::string_view text, std::string_view first) {
  const std::string_view ended = endWord(text);
  if (ended == "INTERFACE") {
    // Interface blocks nest when an interface body declares an interface of its own. The generic
    // name is dropped only when the outermost block ends.
    if (--t.interfaceDepth == 0) t.interfaceGeneric = -1;
    return;
  }
  if (first == "INTERFACE" || (first == "ABSTRACT" && text.find("INTERFACE") != npos)) {
    ++t.interfaceDepth;
    return;
  }
  if (ended == "SUBROUTINE" || ended == "FUNCTION" || text == "END") {
    closeScope(t, {ScopeKind::kBody});
    return;
  }
  // In a named interface a list adds specifics to the generic. No scope is opened for it, because
  // such a list has no body.
  if (isProcedureList(text, first) && t.interfaceGeneric >= 0) {
    auto& specifics = t.generics[static_cast<std::size_t>(t.interfaceGeneric)].specifics;
    for (std::string_view name : procedureListNames(text, first)) specifics.emplace_back(name);
    return;
  }
  const DeclarationHead head = declarationHead(text);
  if (head.found && head.kind != kProgramEntry) {
    const std::int32_t unit = innermostUnit(t);
    // The body gets a scope so that the declarations following it land there and not in the unit
    // around the block. Its OPTIONAL names are what openProcedure later copies for a MODULE
    // PROCEDURE.
    const std::int32_t k = openScope(t, ScopeKind::kBody, head.name);
    scopeAt(t, k).dummies = dummiesOf(text, head.name);
    if (t.interfaceGeneric >= 0) {
      t.generics[static_cast<std::size_t>(t.interfaceGeneric)].specifics.emplace_back(head.name);
    }
    // The bodies of an abstract interface describe only a shape, so they name no external
    // procedure of the unit.
    if (unit < 0 || t.abstractInterface) return;
    // A MODULE prefix means that the body stands elsewhere as a separate module procedure, so the
    // pair is kept for openProcedure. Other bodies describe external procedures.
    if (wordIs(text, 0, "MODULE") || text.find("MODULE ") != npos) {
      t.separateBodies.emplace_back(unit, k);
    } else {
      scopeAt(t, unit).externals.emplace_back(head.name);
    }
    return;
  }
  noteDeclaration(t, text, first);
}

// The first words of the statements that say something of scopes (besides END...), sorted.
constexpr std::string_view kScopeWords[] = {
    "ABSTRACT",      "ASSOCIATE", "BLOCK",         "CHARACTER",       "CLASS",     "COMPLEX",
    "CONTAINS",      "DOUBLE",    "DOUBLECOMPLEX", "DOUBLEPRECISION", "ELEMENTAL", "EXTERNAL",
    "FUNCTION",      "IMPURE",    "INTEGER",       "INTERFACE",       "LOGICAL",   "MODULE",
    "NON_RECURSIVE", "PRIVATE",   "PROCEDURE",     "PROGRAM",         "PUBLIC",    "PURE",
    "REAL",          "RECURSIVE", "SELECT",        "SELECTTYPE",      "SUBMODULE", "SUBROUTINE",
    "TYPE",          "USE"};
// mayNoteScope searches the list by halves, which needs it sorted. A statement word handled in
// noteScopeStatement must also be in this list, or its statements are dropped before they get
// there.
static_assert(std::is_sorted(std::begin(kScopeWords), std::end(kScopeWords)));

// Per first letter and length (up to 15), whether a word of kScopeWords has them.
constexpr std::size_t kLongestScopeWord = 15;
// Each letter has a row of 16 flags, one per length: USE sets 20 * 16 + 3 = 323. A word longer
// than kLongestScopeWord would spill into the next letter's row, so the limit has to grow with the
// list.
constexpr auto kScopeWordShapes = [] {
  std::array<bool, 26 * (kLongestScopeWord + 1)> shapes{};
  for (std::string_view w : kScopeWords) {
    shapes[static_cast<std::size_t>(w[0] - 'A') * (kLongestScopeWord + 1) + w.size()] = true;
  }
  return shapes;
}();

// Whether a statement beginning with this word may say something of scopes.
bool mayNoteScope(std::string_view word) {
  // The length and letter tests also keep the index into kScopeWordShapes within the table.
  if (word.size() < 2 || word.size() > kLongestScopeWord || !isCapitalLetter(word[0])) return false;
  if (word.starts_with("END")) return true;
  // CALL is turned away here because no listed word with C has four letters. CLOSE has the shape
  // of CLASS and is turned away only by the search below.
  if (!kScopeWordShapes[static_cast<std::size_t>(word[0] - 'A') * (kLongestScopeWord + 1) +
                        word.size()])
    return false;
  return std::binary_search(std::begin(kScopeWords), std::end(kScopeWords), word);
}

// The text after a construct name ("NAME: SELECT TYPE (...)").
std::string_view afterConstructName(std::string_view text) {
  // "OUTER: SELECT TYPE (X)" gives "SELECT TYPE (X)". A "::" is no construct name's colon, so
  // "REAL :: X" comes back whole.
  const std::string_view name = wordAt(text, 0);
  const std::size_t colon = skipBlanks(text, name.size());
  if (name.empty() || colon >= text.size() || text[colon] != ':' ||
      (colon + 1 < text.size() && text[colon + 1] == ':'))
    return text;
  return text.substr(skipBlanks(text, colon + 1));
}

}  // namespace

std::string_view genericInterfaceName(std::string_view text) {
  if (!wordIs(text, 0, "INTERFACE")) return {};
  const std::size_t i = skipBlanks(text, 9);
  // i == 9 means that no blank follows INTERFACE. The name must also reach the end of the
  // statement, so INTERFACE OPERATOR(+) gives no name.
  if (i == 9 || i >= text.size()) return {};
  const std::string_view name = wordAt(text, i);
  if (name.empty() || !isCapitalLetter(name[0]) || i + name.size() != text.size()) return {};
  return name;
}

void noteFunctionAliases(FunctionAliases& a, std::string_view whole, std::size_t leading) {
  // Outside interface blocks and types only INTERFACE, ABSTRACT INTERFACE and TYPE matter.
  if (a.depth == 0 && !a.inType) {
    const std::string_view word = firstWord(whole, leading);
    if (word != "INTERFACE" && word != "ABSTRACT" && word != "TYPE") {
      // A colon after the first word may follow a construct name, so such a statement is still
      // looked at in full.
      const std::size_t colon = skipBlanks(whole, word.size());
      if (colon >= whole.size() || whole[colon] != ':') return;
    }
  }
  const std::string_view text = afterConstructName(whole);
  const std::string_view first = wordAt(text, 0);
  const std::string_view ended = endWord(text);
  if (ended == "INTERFACE") {
    // The depth is tested first, so a stray END INTERFACE cannot take it below zero.
    if (a.depth > 0 && --a.depth == 0) a.generic = -1;
    return;
  }
  if (first == "INTERFACE" || (first == "ABSTRACT" && text.find("INTERFACE") != npos)) {
    // Only the outermost block can start a generic. A nested one just raises the depth so that its
    // END INTERFACE does not end the outer block.
    if (a.depth++ == 0) {
      const std::string_view name = genericInterfaceName(text);
      if (!name.empty()) {
        a.aliases.push_back({std::string(name), {}});
        a.generic = static_cast<std::int32_t>(a.aliases.size() - 1);
      }
    }
    return;
  }
  if (a.depth > 0) {
    // In a block without a generic name the procedures go by their own names, so there is no alias
    // to note.
    if (a.generic < 0) return;
    auto& targets = a.aliases[static_cast<std::size_t>(a.generic)].second;
    if (isProcedureList(text, first)) {
      for (std::string_view name : procedureListNames(text, first)) targets.emplace_back(name);
    } else if (const DeclarationHead head = declarationHead(text); head.found) {
      targets.emplace_back(head.name);
    }
    return;
  }
  if (ended == "TYPE") {
    a.inType = false;
    return;
  }
  if (first == "TYPE") {
    const std::size_t i = skipBlanks(text, 4);
    // "TYPE T", "TYPE :: T" and "TYPE, EXTENDS(P) :: T" open a definition. "TYPE(T) :: X" and
    // "TYPE IS (T)" do not, and without a "::" a blank must follow the word.
    a.inType = (i < text.size() && text[i] != '(' && !wordIs(text, i, "IS")) &&
               (doubleColon(text) != npos || i > 4);
    return;
  }
  if (!a.inType || (first != "PROCEDURE" && first != "GENERIC")) return;
  const std::size_t colons = doubleColon(text);
  const std::size_t start = colons == npos ? first.size() : colons + 2;
  if (first == "GENERIC") {
    const std::string_view rest = text.substr(start);
    const std::size_t arrow = rest.find("=>");
    const std::string_view name = leadingName(rest);
    if (arrow == npos || name.empty()) return;
    std::vector<std::string> targets;
    for (std::string_view target : listNames(rest, arrow + 2, rest.size()))
      targets.emplace_back(target);
    a.aliases.push_back({std::string(name), std::move(targets)});
    return;
  }
  // "PROCEDURE :: RUN => RUN_IMPL" makes RUN an alias of RUN_IMPL.
  for (std::string_view item : topLevelItems(text, start, text.size())) {
    const std::string_view name = leadingName(item);
    const std::size_t target = afterArrow(item);
    if (name.empty() || target == npos) continue;  // bound under its own name
    a.aliases.push_back({std::string(name), {std::string(wordAt(item, target))}});
  }
}

void beginScopeFile(ScopeTable& table) {
  // Only the state of the file being read is cleared. The scopes, types, generics and sites of
  // earlier files stay, and so do the indices that refer to them. Starting with empty stacks keeps
  // a unit left open at the end of one file from enclosing the next.
  table.open.clear();
  table.interfaceDepth = 0;
  table.interfaceGeneric = -1;
  table.typeOpen = -1;
  table.associations.clear();
  table.selectDepths.clear();
  table.associateDepths.clear();
}

void noteScopeStatement(ScopeTable& t, std::string_view whole, std::size_t leading) {
  // Cleared before any early return, so a statement that declares nothing cannot inherit the
  // declaration before it.
  t.declaring = -1;
  // Most statements (assignments, CALL, IF, DO, I/O) say nothing of scopes: their first word
  // is passed over at one look, unless a construct name stands before the statement.
  const std::string_view word = firstWord(whole, leading);
  // Within an interface block or a type definition every statement is looked at, so the quick test
  // applies only outside both.
  if (t.interfaceDepth == 0 && t.typeOpen < 0 && !mayNoteScope(word)) {
    const std::size_t colon = skipBlanks(whole, word.size());
    if (colon >= whole.size() || whole[colon] != ':') return;
  }
  const std::string_view text = afterConstructName(whole);
  const std::string_view first = wordAt(text, 0);
  if (first.empty()) return;
  // The test is made again on the word after a construct name: "OUTER: DO I = 1, N" ends here at
  // DO.
  if (t.interfaceDepth == 0 && t.typeOpen < 0 && !mayNoteScope(first)) return;
  if (t.interfaceDepth > 0) {
    noteInterfaceStatement(t, text, first);
    return;
  }
  const std::string_view ended = endWord(text);
  // A type definition takes its statements before the general cases below. Otherwise its CONTAINS
  // would be set on the scope around it, and a PROCEDURE binding would be read as an ordinary
  // statement.
  if (t.typeOpen >= 0) {
    if (ended == "TYPE") {
      t.typeOpen = -1;
    } else if (first == "CONTAINS") {
      t.typeContains = true;
    } else if (t.typeContains) {
      if (first == "PROCEDURE" || first == "GENERIC" || first == "FINAL")
        noteBinding(t, text, first);
    } else {
      noteDeclaration(t, text, first);
    }
    return;
  }
  if (first == "INTERFACE" || first == "ABSTRACT") {
    if (first == "ABSTRACT" && text.find("INTERFACE") == npos) return;
    // The generic index is still -1 at this point, from the start of the file or the end of the
    // last block, so an unnamed block leaves it so.
    t.interfaceDepth = 1;
    t.abstractInterface = first == "ABSTRACT";
    const std::string_view name = genericInterfaceName(text);
    if (!name.empty()) {
      t.generics.push_back({innermost(t), std::string(name), {}});
      t.interfaceGeneric = static_cast<std::int32_t>(t.generics.size() - 1);
      t.needed = true;
    }
    return;
  }
  if (!ended.empty() || text == "END") {
    if (ended == "MODULE") {
      closeScope(t, {ScopeKind::kModule});
    } else if (ended == "SUBMODULE") {
      closeScope(t, {ScopeKind::kSubmodule});
    } else if (ended == "SELECT") {
      if (!t.selectDepths.empty()) {
        // The stored depth counts the selector itself, so one less removes it together with
        // anything added after it: a depth of 3 leaves 2 associations. A depth of 0 removes
        // nothing.
        t.associations.resize(static_cast<std::size_t>(t.selectDepths.back()) > 0
                                  ? static_cast<std::size_t>(t.selectDepths.back()) - 1
                                  : t.associations.size());
        t.selectDepths.pop_back();
      }
    } else if (ended == "BLOCK") {
      closeScope(t, {ScopeKind::kBlock});
    } else if (ended == "ASSOCIATE") {
      if (!t.associateDepths.empty()) {
        // Unlike the depth of a SELECT TYPE, this one was taken before the construct's
        // associations were added, so it is the size to go back to as it stands.
        t.associations.resize(static_cast<std::size_t>(t.associateDepths.back()));
        t.associateDepths.pop_back();
      }
    } else if (text == "END" || ended == "SUBROUTINE" || ended == "FUNCTION" ||
               ended == "PROCEDURE" || ended == "PROGRAM") {
      if (!t.open.empty()) t.open.pop_back();
      // Constructs cannot reach past the end of their program unit, so whatever is still in force
      // is dropped here and cannot affect the next unit.
      t.associations.clear();
      t.selectDepths.clear();
      t.associateDepths.clear();
    }
    return;
  }
  if (first == "MODULE") {
    const std::size_t i = skipBlanks(text, 6);
    const std::string_view name = wordAt(text, i);
    // The name must be all that follows, so "MODULE M" opens a module while "MODULE SUBROUTINE
    // S(X)" goes on to the cases below.
    if (i > 6 && i + name.size() == text.size() && name != "PROCEDURE") {
      openScope(t, ScopeKind::kModule, name);
      return;
    }
    const std::string_view body = moduleProcedureName(text);
    if (!body.empty()) {
      openProcedure(t, text, body, true, true);
      return;
    }
  }
  if (first == "SUBMODULE") {
    const std::size_t open = skipBlanks(text, 9);
    if (open >= text.size() || text[open] != '(') return;
    const std::size_t close = closingParenthesis(text, open);
    if (close == npos) return;
    std::string ancestor;
    // Blanks are left out, so "( M : S1 )" becomes "M:S1", the form rootModule cuts at the colon.
    // The bound stops before the ")", as `close` lies past it.
    for (std::size_t i = open + 1; i + 1 < close; ++i) {
      if (text[i] != ' ') ancestor += text[i];
    }
    const std::int32_t k =
        openScope(t, ScopeKind::kSubmodule, wordAt(text, skipBlanks(text, close)));
    scopeAt(t, k).ancestor = ancestor;
    t.needed = true;
    return;
  }
  if (first == "PROGRAM") {
    const std::string_view name = wordAt(text, skipBlanks(text, 7));
    if (!name.empty()) openScope(t, ScopeKind::kProgram, name);
    return;
  }
  if (first == "CONTAINS") {
    // This mark keeps openProcedure from closing the host when its internal procedures begin.
    if (!t.open.empty()) scopeAt(t, t.open.back()).contains = true;
    return;
  }
  // The whole statement must be the word, so BLOCK DATA does not open a BLOCK scope.
  if (text == "BLOCK") {
    openScope(t, ScopeKind::kBlock, "");
    return;
  }
  if (first == "USE") {
    noteUse(t, text);
    return;
  }
  if (noteAccess(t, text, first)) return;
  if (first == "EXTERNAL") {
    const std::int32_t k = innermost(t);
    if (k < 0) return;
    const std::size_t colons = doubleColon(text);
    for (std::string_view name : listNames(text, colons == npos ? 8 : colons + 2, text.size()))
      scopeAt(t, k).externals.emplace_back(name);
    return;
  }
  if (first == "ASSOCIATE") {
    const std::size_t open = skipBlanks(text, 9);
    if (open < text.size() && text[open] == '(') {
      // The size must be taken before the associations are added, as END ASSOCIATE goes back to
      // it.
      t.associateDepths.push_back(static_cast<std::int32_t>(t.associations.size()));
      noteAssociations(t, text, open);
    }
    return;
  }
  if (first == "SELECT" || first == "SELECTTYPE") {
    std::size_t i = skipBlanks(text, 6);
    // SELECT CASE still pushes an entry, so that its END SELECT removes that one and not the entry
    // of a SELECT TYPE around it.
    if (first == "SELECT" && !wordIs(text, i, "TYPE")) {
      t.selectDepths.push_back(0);  // SELECT CASE, SELECT RANK: no selector of a type
      return;
    }
    i = first == "SELECT" ? skipBlanks(text, i + 4) : skipBlanks(text, 10);
    if (i < text.size() && text[i] == '(') {
      noteAssociations(t, text, i);
      // Taken after the selector is added, so that noteGuard finds it at depth - 1.
      t.selectDepths.push_back(static_cast<std::int32_t>(t.associations.size()));
    } else {
      t.selectDepths.push_back(0);
    }
    return;
  }
  if (first == "TYPE" || first == "CLASS") {
    const std::size_t is = skipBlanks(text, first.size());
    if (wordIs(text, is, "IS") || wordIs(text, is, "DEFAULT")) {
      noteGuard(t, text, first);
      return;
    }
    if (first == "TYPE" && opensTypeDefinition(t, text, first)) return;
  }
  // Heads are looked for before declarations because a function head may begin with a type, as
  // INTEGER FUNCTION F(N) does.
  const DeclarationHead head = declarationHead(text);
  if (head.found) {
    if (head.kind == kProgramEntry) {
      openScope(t, ScopeKind::kProgram, head.name);
      return;
    }
    // The prefix counts only when it stands before the FUNCTION or SUBROUTINE keyword, as in PURE
    // MODULE SUBROUTINE S.
    const bool modulePrefix =
        text.find("MODULE ") != npos &&
        text.find("MODULE ") < text.find(head.kind == kFunctionEntry ? "FUNCTION" : "SUBROUTINE");
    openProcedure(t, text, head.name, false, modulePrefix);
    return;
  }
  noteDeclaration(t, text, first);
}

std::string_view storageName(const ScopeTable& table, std::string_view name) {
  // On the statement that declares a procedure the qualified name is given, so procedures of the
  // same name in two modules are stored apart. The view refers to the scope's record or to the
  // caller's text and must not be held longer than either.
  if (table.declaring < 0) return name;
  return table.scopes[static_cast<std::size_t>(table.declaring)].qualified;
}

void noteRoutineStored(ScopeTable& table, std::int32_t routine) {
  // Ties the scope just opened to the number its routine was stored under. After a statement that
  // declares nothing it has no effect.
  if (table.declaring >= 0) scopeAt(table, table.declaring).routine = routine;
}

namespace {

// Keeps the site unless one like it, which resolves alike, is kept for the routine already.
void keepSite(ScopeTable& t, ReferenceSite&& site) {
  // Sites with associations skip the check and are all kept, because the key does not hold the
  // associations that help decide how they resolve.
  if (site.associations.empty()) {
    // The keys cover one routine at a time, which keeps the set small. The routine is not part of
    // the key, so the set has to be emptied when it changes.
    if (site.routine != t.siteKeysRoutine) {
      t.siteKeys.clear();
      t.siteKeysRoutine = site.routine;
    }
    // Built in a string kept from site to site: a key seen before costs no allocation.
    std::string& key = t.siteKey;
    // A reference OBJ%RUN with two arguments, one of them the keyword N, in scope 3 and stored as
    // RUN, gives "3+RUN%OBJ%RUN(2,N". A field that changes how a site resolves must be added to
    // the key, or different sites would be merged.
    key = std::to_string(site.scope);
    key += site.none ? '-' : '+';
    key += site.stored;
    for (const std::string& part : site.designator) (key += '%') += part;
    key += '(';
    key += std::to_string(site.arguments);
    for (const std::string& keyword : site.keywords) (key += ',') += keyword;
    if (!t.siteKeys.insert(key).second) return;
  }
  t.sites.push_back(std::move(site));
}

// The associations in force that the designator's base names.
std::vector<Association> associationsFor(const ScopeTable& t, std::string_view base) {
  // More than one may match when constructs nest, and they come out from the outermost to the
  // innermost. They are copied because the table drops its own at the end of the construct.
  std::vector<Association> found;
  for (const Association& a : t.associations) {
    if (a.name == base) found.push_back(a);
  }
  return found;
}

}  // namespace

void noteCallSite(ScopeTable& t, std::string_view text, std::size_t call, std::int32_t routine,
                  std::string_view stored, std::int32_t logged) {
  ReferenceSite site;
  site.logged = logged;
  site.routine = routine;
  site.scope = innermost(t);
  site.stored = stored;
  std::size_t end = 0;
  std::size_t arguments = npos;
  // The 4 steps over the word CALL.
  site.designator = designatorAt(text, call + 4, end, arguments);
  if (site.designator.empty()) return;
  noteArguments(text, arguments, site);
  site.associations = associationsFor(t, site.designator[0]);
  keepSite(t, std::move(site));
}

void noteFunctionSite(ScopeTable& t, std::string_view text, std::size_t at, std::size_t length,
                      std::int32_t routine, std::string_view stored, std::int32_t function) {
  // A plain reference of a FUNCTION that no generic or binding name stands for resolves by
  // its scope alone: one site per routine and scope is enough, its arguments not needed.
  std::size_t start = at;
  while (start > 0 && text[start - 1] == ' ') --start;
  const bool plain = start == 0 || text[start - 1] != '%';
  const auto f = static_cast<std::size_t>(function);
  // Both tables are indexed by function number and grow as new numbers turn up. In
  // functionIsAlias, -1 means not yet looked up.
  if (f >= t.functionIsAlias.size()) {
    t.functionIsAlias.resize(f + 1, -1);
    t.plainNotedLast.resize(f + 1, ~std::uint64_t{0});  // no routine is numbered -1
  }
  if (plain && t.functionIsAlias[f] < 0) {
    // The answer is kept for good, so aliasNames has to be complete before the first function site
    // is noted.
    t.functionIsAlias[f] = t.aliasNames.contains(std::string(withoutTrailingBlanks(stored)));
  }
  // The head of a procedure is left out of this shortcut because its own name has to be marked
  // with `none` below.
  if (plain && t.functionIsAlias[f] == 0 && t.declaring < 0) {
    const std::int32_t scope = innermost(t);
    // Routine and scope share one 64-bit value, the routine in the upper half. The cast to 32
    // unsigned bits keeps a scope of -1 from filling the upper half with ones.
    const std::uint64_t last = static_cast<std::uint64_t>(static_cast<std::uint32_t>(routine))
                                   << 32 |
                               static_cast<std::uint32_t>(scope);
    // This one comparison catches a function used repeatedly in the same scope before the set has
    // to be searched.
    if (t.plainNotedLast[f] == last) return;  // noted in plainNoted since
    t.plainNotedLast[f] = last;
    if (routine != t.plainNotedRoutine) {
      t.plainNoted.clear();
      t.plainNotedRoutine = routine;
    }
    const auto key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(scope)) << 32 |
                     static_cast<std::uint32_t>(function);
    if (!t.plainNoted.insert(key).second) return;
  }
  stored = withoutTrailingBlanks(stored);
  ReferenceSite site;
  site.routine = routine;
  site.scope = innermost(t);
  site.stored = stored;
  // A binding after "%": the designator runs back to its base.
  std::vector<std::string> parts{std::string(text.substr(at, length))};
  // Walks backwards from the name: in "Y = A%B(I)%F(X)" it starts at F, steps over "%" and (I),
  // takes B, then A, and stops at the "=". The parts become A, B, F.
  std::size_t i = at;
  for (;;) {
    while (i > 0 && text[i - 1] == ' ') --i;
    if (i == 0 || text[i - 1] != '%') break;
    --i;
    while (i > 0 && text[i - 1] == ' ') --i;
    if (i > 0 && text[i - 1] == ')') {
      // Going backwards, ")" opens a level and "(" closes it, so nested subscripts such as (K(I))
      // are stepped over as one.
      int depth = 0;
      while (i > 0) {
        const char c = text[--i];
        if (c == ')') ++depth;
        if (c == '(' && --depth == 0) break;
      }
      while (i > 0 && text[i - 1] == ' ') --i;
    }
    std::size_t start = i;
    while (start > 0 && isNameCharacter(text[start - 1])) --start;
    // Without a name before the "%" the walk ends with the parts found so far.
    if (start == i) break;
    parts.insert(parts.begin(), std::string(text.substr(start, i - start)));
    i = start;
  }
  std::size_t before = i;
  while (before > 0 && text[before - 1] == ' ') --before;
  // `none` marks a name that is no function reference: the designator follows CALL, or it is the
  // procedure's own name in its head. CALL must be a whole word, so a longer name ending in those
  // letters does not count.
  site.none = (before >= 4 && text.substr(before - 4, 4) == "CALL" &&
               (before == 4 || !isNameCharacter(text[before - 5]))) ||
              (t.declaring >= 0 && parts.size() == 1 && scopeAt(t, t.declaring).name == parts[0]);
  site.designator = std::move(parts);
  const std::size_t open = skipBlanks(text, at + length);
  noteArguments(text, open < text.size() && text[open] == '(' ? open : npos, site);
  // Only the base name can be an associate name. The parts after "%" are components or bindings.
  site.associations = associationsFor(t, site.designator[0]);
  keepSite(t, std::move(site));
}

}  // namespace callmap
