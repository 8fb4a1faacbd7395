#include "driver/long_options.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/text_field.h"

namespace callmap {
namespace {

constexpr std::size_t kSuggestionEdits = 2;

bool takesValue(const LongOptionName& option) {
  return option.name.ends_with('=');
}

// The name as the user compares it: without the "=" of an option with a value.
std::string_view bareName(const LongOptionName& option) {
  return takesValue(option) ? option.name.substr(0, option.name.size() - 1) : option.name;
}

// The argument's name: up to its first "=", or the whole argument.
std::string_view argumentName(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

// The number of insertions, deletions and substitutions that turn one text into the other,
// ASCII letters compared without regard to case.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = toCapital(a[i - 1]) == toCapital(b[j - 1]);
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool beginsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && equalIgnoringCase(text.substr(0, start.size()), start);
}

}  // namespace

const LongOptionName* findLongOption(std::string_view argument) {
  const std::string_view name = argumentName(argument);
  for (const LongOptionName& entry : kLongOptions) {
    if (equalIgnoringCase(name, bareName(entry))) return &entry;
  }
  return nullptr;
}

bool hasOptionForm(const LongOptionName& option, std::string_view argument) {
  const bool hasValue = argument.find('=') != std::string_view::npos;
  return hasValue == takesValue(option);
}

// The form line below rests on this: an option has a value form exactly when it takes a value.
static_assert([] {
  for (const LongOptionName& entry : kLongOptions) {
    if (entry.name.ends_with('=') == entry.valueForm.empty()) return false;
  }
  return true;
}());

std::string optionFormLine(const LongOptionName& option) {
  if (takesValue(option)) return std::string(option.valueForm);
  return std::string(option.name) + ": the option takes no value";
}

std::string_view optionShownForm(const LongOptionName& option) {
  const std::string_view form = option.valueForm.substr(0, option.valueForm.find(':'));
  return beginsWith(form, option.name) ? form : bareName(option);
}

const LongOptionName* nearestLongOption(std::string_view argument) {
  const std::string_view name = argumentName(argument);
  const LongOptionName* nearest = nullptr;
  std::size_t nearestEdits = kSuggestionEdits + 1;
  bool tie = false;
  for (const LongOptionName& entry : kLongOptions) {
    const std::size_t edits = editDistance(name, bareName(entry));
    if (edits < nearestEdits) {
      nearest = &entry;
      nearestEdits = edits;
      tie = false;
    } else if (edits == nearestEdits) {
      tie = true;
    }
  }
  if (nearest != nullptr && !tie) return nearest;

  // A shortened or lengthened name: one of the two begins with the other. This also settles a
  // tie: "--pru" is two edits from --prune and from --src, and only --prune begins with it.
  const LongOptionName* only = nullptr;
  for (const LongOptionName& entry : kLongOptions) {
    if (!beginsWith(bareName(entry), name) && !beginsWith(name, bareName(entry))) continue;
    if (only != nullptr) return nullptr;
    only = &entry;
  }
  return only;
}

}  // namespace callmap
