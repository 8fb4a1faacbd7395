// The long options: every argument that begins with "--" names one of them. They switch on
// behaviour beyond the historical tool; without them every byte of the output is the
// historical one.
//
// A name is compared without regard to ASCII case; a name that ends in "=" takes the rest of
// the argument, as typed, as its value. The table also gives the line of --help for each.
#pragma once

#include <string_view>

namespace callmap {

enum class LongOption {
  kFixedForm,
  kDot,
  kUtf8,
  kPrune,
  kXref,
  kJson,
  kCallers,
  kExclude,
  kExt,
  kDir,
  kUnlimited,
  kHelp,
  kVersion,
};

struct LongOptionName {
  std::string_view name;  // "--dot"; "--ext=" for an option with a value
  LongOption option;
  std::string_view helpLine;  // what --help writes for it
};

inline constexpr LongOptionName kLongOptions[] = {
    {"--fixed-form", LongOption::kFixedForm,
     "  --fixed-form   reads the sources by the standard fixed-form rules."},
    {"--dot", LongOption::kDot,
     "  --dot          also writes the call graph as a Graphviz file <program>.DOT."},
    {"--utf8", LongOption::kUtf8, "  --utf8         with -R, writes the line characters in UTF-8."},
    {"--prune", LongOption::kPrune,
     "  --prune        shows each routine's calls once, then refers to their line."},
    {"--xref", LongOption::kXref,
     "  --xref         also writes the routines' cross-reference, <program>.XRF."},
    {"--json", LongOption::kJson,
     "  --json         also writes the call graph for scripts, <program>.json."},
    {"--callers", LongOption::kCallers,
     "  --callers      charts who calls the routine named first, up to the top."},
    {"--exclude=", LongOption::kExclude,
     "  --exclude=LIST leaves these names (* and ? as wildcards) out of the charts."},
    {"--ext=", LongOption::kExt,
     "  --ext=LIST     reads these extensions, not -E's; .f90 and such: free form."},
    {"--dir=", LongOption::kDir,
     "  --dir=DIR      also reads the files of directory DIR (may be repeated)."},
    {"--unlimited", LongOption::kUnlimited,
     "  --unlimited    lifts the limits of tables and listings; keeps names whole."},
    {"--help", LongOption::kHelp, "  --help         shows this text."},
    {"--version", LongOption::kVersion, "  --version      shows the version of callmap."},
};

// The table entry an argument names, or nullptr: the whole argument for a name without "=",
// the argument's beginning through the "=" for one with it.
const LongOptionName* findLongOption(std::string_view argument);

// The value of an argument that names an option with "=": the rest of it, as typed.
inline std::string_view longOptionValue(const LongOptionName& option, std::string_view argument) {
  return argument.substr(option.name.size());
}

}  // namespace callmap
