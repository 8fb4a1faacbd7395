#include "driver/run_options.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_stop.h"
#include "base/text_field.h"
#include "discovery/fortran_extensions.h"
#include "driver/long_options.h"
#include "driver/run_context.h"

namespace callmap {
namespace {

// An argument as the options see it: its first 20 characters, blank-filled.
struct ArgumentField {
  std::string text;
  std::size_t length = 0;
  bool present = false;
};

// -E: rebuilds both lists from the letters at positions 3 to 5.
void applyExtensions(RunOptions& o, const std::string& field) {
  o.extensionList.assign(20, ' ');
  o.patternList.assign(30, ' ');
  for (std::size_t pos = 2; pos < 5; ++pos) {
    switch (field[pos]) {
      case '0':
        o.extensionList.replace(0, 4, ".029");
        o.patternList.replace(0, 6, "*.029|");
        break;
      case 'F':
      case 'f':
        o.extensionList.replace(4, 8, ".FOR.for");
        o.patternList.replace(6, 6, "*.for|");
        break;
      case 'Q':
      case 'q':
        o.extensionList.replace(12, 8, ".Q  .q  ");
        o.patternList.replace(12, 6, "*.q|  ");
        break;
      default:
        break;
    }
  }
}

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The items of a LIST separated by commas, empty ones included.
std::vector<std::string_view> commaItems(std::string_view list) {
  std::vector<std::string_view> items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = list.find(',', from);
    items.push_back(list.substr(from, comma - from));
    if (comma == std::string_view::npos) return items;
    from = comma + 1;
  }
}

// The LIST of --ext: extensions separated by commas, each 1 to 16 letters or digits. An
// extension repeated without regard to case counts once, as first typed. False when the list
// is malformed.
bool readExtensionList(std::string_view list, std::vector<std::string>& extensions) {
  extensions.clear();
  for (const std::string_view item : commaItems(list)) {
    if (item.empty() || item.size() > kMaxExtensionLength) return false;
    for (const char c : item) {
      if (!isLetterOrDigit(c)) return false;
    }
    bool repeated = false;
    for (const std::string& known : extensions)
      repeated = repeated || equalIgnoringCase(known, item);
    if (!repeated) extensions.emplace_back(item);
  }
  return true;
}

// The patterns of --exclude, separated by commas, added to `patterns`; false when an item is
// empty or holds a blank.
bool readPatternList(std::string_view list, std::vector<std::string>& patterns) {
  for (const std::string_view item : commaItems(list)) {
    if (item.empty() || item.find(' ') != std::string_view::npos) return false;
    patterns.emplace_back(item);
  }
  return true;
}

// Applies a long option; false when its value is malformed. A later --ext replaces an earlier
// one; every --dir adds a directory.
bool applyLongOption(RunOptions& o, const LongOptionName& entry, std::string_view argument) {
  const std::string_view value = longOptionValue(entry, argument);
  switch (entry.option) {
    case LongOption::kFixedForm:
      o.fixedForm = true;
      break;
    case LongOption::kDot:
      o.dotGraph = true;
      break;
    case LongOption::kHtml:
      o.htmlPage = true;
      break;
    case LongOption::kUtf8:
      o.utf8 = true;
      break;
    case LongOption::kPrune:
      o.prune = true;
      break;
    case LongOption::kXref:
      o.xref = true;
      break;
    case LongOption::kJson:
      o.json = true;
      break;
    case LongOption::kCallers:
      o.callers = true;
      break;
    case LongOption::kExclude:
      return readPatternList(value, o.excluded);
    case LongOption::kExt:
      return readExtensionList(value, o.extensions);
    case LongOption::kDir:
    case LongOption::kSrc:
      if (value.empty()) return false;
      o.directories.push_back({std::string(value), entry.option == LongOption::kSrc});
      break;
    case LongOption::kUnlimited:
      o.unlimited = true;
      break;
    case LongOption::kQuiet:
      o.quiet = true;
      break;
    case LongOption::kHelp:
    case LongOption::kVersion:
      break;  // answered before any option is applied
  }
  return true;
}

// --ext replaces the selection of -E: no slot is selected, and the console's pattern list
// shows *.EXT| for each extension. --src without --ext reads every Fortran extension.
void applyExtensionList(RunOptions& o) {
  if (o.sourceTrees && o.extensions.empty()) o.extensions = fortranExtensions();
  if (o.extensions.empty()) return;
  o.extensionList.assign(20, ' ');
  std::string patterns;
  for (const std::string& extension : o.extensions) patterns += "*." + extension + "|";
  o.patternList = blankFilled(patterns, 30);
}

void applyOption(RunOptions& o, const std::string& field) {
  if (field[0] != '-') return;
  switch (field[1]) {
    case 'E':
    case 'e':
      applyExtensions(o, field);
      break;
    case 'N':
    case 'n':
      if (field[2] >= '0' && field[2] <= '9') o.maxSublevels = field[2] - '0';
      break;
    case 'R':
    case 'r':
      o.verticalString = "\xB3 ";
      o.branchString = "\xC3\xC4";
      o.lastBranchString = "\xC0\xC4";
      o.rectangular = true;
      break;
    case 'S':
    case 's':
      o.extraSpacing = true;
      break;
    case 'L':
    case 'l':
      o.capitals = false;
      break;
    case 'F':
    case 'f':
      o.includeFunctions = true;
      break;
    default:
      break;
  }
}

}  // namespace

CommandLineRequest readCommandLine(RunContext& ctx) {
  // Every argument beginning with "--" is taken out first, wherever it stands.
  std::vector<std::string_view> longOptions;
  std::vector<std::string_view> args;
  for (const std::string& argument : ctx.arguments) {
    (argument.starts_with("--") ? longOptions : args).push_back(argument);
  }

  // --help and --version are answered before anything is tested.
  bool version = false;
  for (const std::string_view argument : longOptions) {
    const LongOptionName* entry = findLongOption(argument);
    if (entry == nullptr || !hasOptionForm(*entry, argument)) continue;
    if (entry->option == LongOption::kHelp) return CommandLineRequest::kHelp;
    if (entry->option == LongOption::kVersion) version = true;
  }
  if (version) return CommandLineRequest::kVersion;

  RunOptions& o = ctx.options;
  o = RunOptions{};
  for (const std::string_view argument : longOptions) {
    if (argument == "--") continue;
    o.longOptionGiven = true;
    const LongOptionName* entry = findLongOption(argument);
    if (entry == nullptr) {
      const LongOptionName* meant = nearestLongOption(argument);
      std::vector<std::string> notes;
      if (meant != nullptr)
        notes.push_back("Did you mean " + std::string(optionShownForm(*meant)) + "?");
      stopWithNotes("Unknown option: " + std::string(argument), notes);
    }
    if (!hasOptionForm(*entry, argument) || !applyLongOption(o, *entry, argument)) {
      stopWithNotes("Invalid option value: " + std::string(argument), {optionFormLine(*entry)});
    }
  }
  // --src: a code base found by walking a tree is real code, read by the standard rules and
  // without the historical capacities.
  for (const SourceDirectory& directory : o.directories) {
    if (!directory.wholeTree) continue;
    o.sourceTrees = true;
    o.fixedForm = true;
    o.unlimited = true;
  }

  // The rest by the historical rules.
  if (args.empty()) return CommandLineRequest::kUsage;

  std::array<ArgumentField, kArgumentsRead> fields;
  for (std::size_t i = 0; i < fields.size() && i < args.size(); ++i) {
    fields[i].text = blankFilled(args[i].substr(0, kNameWidth), kNameWidth);
    fields[i].length = args[i].size();
    fields[i].present = true;
  }

  // A root named by its scope (MODULE::PROC) or its type (TYPE%BINDING), as the charts show it,
  // joins two names of up to 63 characters each.
  const bool qualified =
      args[0].find("::") != std::string_view::npos || args[0].find('%') != std::string_view::npos;
  const std::size_t unlimitedLength =
      qualified ? kMaxUnlimitedQualifiedNameLength : kMaxUnlimitedProgramNameLength;
  const std::size_t maxNameLength = o.unlimited ? unlimitedLength : kMaxProgramNameLength;
  if (fields[0].length < 1 || fields[0].length > maxNameLength) {
    std::vector<std::string> hints;
    if (o.longOptionGiven && !o.unlimited && fields[0].length > kMaxProgramNameLength &&
        fields[0].length <= unlimitedLength) {
      hints.emplace_back(qualified
                             ? "Hint: --unlimited allows qualified names of up to 128 characters."
                             : "Hint: --unlimited allows program names of up to 63 characters.");
    }
    stopWithNotes("Program-name wrong", hints);
  }

  o.programName = o.unlimited ? blankFilled(args[0], kNameWidth) : fields[0].text;
  o.programNameLength = static_cast<std::int32_t>(fields[0].length);
  o.extensionList = blankFilled(".029", 20);
  o.patternList = blankFilled("*.029|", 30);

  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].present) applyOption(o, fields[i].text);
  }
  applyExtensionList(o);

  return CommandLineRequest::kRun;
}

}  // namespace callmap
