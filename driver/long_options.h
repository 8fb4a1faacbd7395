// The long options: every argument that begins with "--" names one of them. They switch on
// behaviour beyond the historical tool; without them every byte of the output is the
// historical one.
//
// A name is compared without regard to ASCII case; a name that ends in "=" takes the rest of
// the argument, as typed, as its value. The table also gives the line of --help for each, and
// the form each takes, which a wrong value is answered with. Every check of an argument against
// the options reads this one table, so a new entry gets all of them.
#pragma once

#include <string_view>

namespace callmap {

enum class LongOption {
  kFixedForm,
  kDot,
  kHtml,
  kUtf8,
  kPrune,
  kXref,
  kJson,
  kCallers,
  kExclude,
  kExt,
  kDir,
  kUnlimited,
  kSrc,
  kQuiet,
  kHelp,
  kVersion,
};

struct LongOptionName {
  std::string_view name;  // "--dot"; "--ext=" for an option with a value
  LongOption option;
  std::string_view helpLine;  // what --help writes for it
  // For an option with a value: its form and what the value may be, "--ext=LIST: ...", written
  // after a wrong value. An option without one takes no value.
  std::string_view valueForm = {};
};

inline constexpr LongOptionName kLongOptions[] = {
    {"--fixed-form", LongOption::kFixedForm,
     "  --fixed-form   reads the sources by the standard fixed-form rules."},
    {"--dot", LongOption::kDot,
     "  --dot          also writes the call graph as a Graphviz file <program>.DOT."},
    {"--html", LongOption::kHtml,
     "  --html         also writes the call tree as a web page <program>.html."},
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
     "  --exclude=LIST leaves these names (* and ? as wildcards) out of the charts.",
     "--exclude=LIST: names separated by commas, * and ? as wildcards, e.g. --exclude=xerbla,l*"},
    {"--ext=", LongOption::kExt,
     "  --ext=LIST     reads these extensions, not -E's; .f90 and such: free form.",
     "--ext=LIST: extensions without the dot, separated by commas, e.g. --ext=f,f90"},
    {"--dir=", LongOption::kDir,
     "  --dir=DIR      also reads the files of directory DIR (may be repeated).",
     "--dir=DIR: a directory whose files are read too, e.g. --dir=../src"},
    {"--unlimited", LongOption::kUnlimited,
     "  --unlimited    lifts the limits of tables and listings; keeps names whole."},
    {"--src=", LongOption::kSrc,
     "  --src=DIR      reads every Fortran file in the tree below DIR (may repeat).",
     "--src=DIR: a folder whose whole tree of sources is read, e.g. --src=../.."},
    {"--quiet", LongOption::kQuiet,
     "  --quiet        writes only warnings, errors, hints and the completion lines."},
    {"--help", LongOption::kHelp, "  --help         shows this text."},
    {"--version", LongOption::kVersion, "  --version      shows the version of callmap."},
};

// The table entry whose name the argument carries, whatever follows it, or nullptr: the
// argument up to its first "=" (or the whole of it) compared with the name without its "=".
const LongOptionName* findLongOption(std::string_view argument);

// Whether the argument has the form of the option it names: "--name=value" for an option with
// a value, "--name" alone for one without. What the value may be is the option's own test.
bool hasOptionForm(const LongOptionName& option, std::string_view argument);

// The one line that says the form an option takes, written after a wrong value.
std::string optionFormLine(const LongOptionName& option);

// The option an unknown argument most likely meant: the one option whose name is within two
// edits of the argument's name (the nearest), or, when no one option is, the one option whose
// name begins with it or with which it begins; nullptr when there is no such option.
const LongOptionName* nearestLongOption(std::string_view argument);

// How an option is shown in a suggestion: "--prune", "--ext=LIST".
std::string_view optionShownForm(const LongOptionName& option);

// The value of an argument that names an option with "=": the rest of it, as typed.
inline std::string_view longOptionValue(const LongOptionName& option, std::string_view argument) {
  return argument.substr(option.name.size());
}

}  // namespace callmap
