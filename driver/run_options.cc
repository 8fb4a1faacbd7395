#include "driver/run_options.h"

#include <array>
#include <string_view>

#include "base/run_stop.h"
#include "base/text_field.h"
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

// An option beginning with "--", compared whole and without regard to case.
void applyLongOption(RunOptions& o, std::string_view argument) {
  if (equalIgnoringCase(argument, "--fixed-form")) {
    o.fixedForm = true;
  } else if (equalIgnoringCase(argument, "--dot")) {
    o.dotGraph = true;
  } else if (equalIgnoringCase(argument, "--utf8")) {
    o.utf8 = true;
  } else if (equalIgnoringCase(argument, "--prune")) {
    o.prune = true;
  }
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

bool readCommandLine(RunContext& ctx) {
  const auto& args = ctx.arguments;
  if (args.empty()) return false;

  std::array<ArgumentField, kArgumentsRead> fields;
  for (std::size_t i = 0; i < fields.size() && i < args.size(); ++i) {
    fields[i].text = blankFilled(std::string_view(args[i]).substr(0, kNameWidth), kNameWidth);
    fields[i].length = args[i].size();
    fields[i].present = true;
  }

  if (fields[0].length < 1 || fields[0].length > kMaxProgramNameLength) {
    stop(ctx, "Program-name wrong");
  }

  RunOptions& o = ctx.options;
  o = RunOptions{};
  o.programName = fields[0].text;
  o.programNameLength = static_cast<std::int32_t>(fields[0].length);
  o.extensionList = blankFilled(".029", 20);
  o.patternList = blankFilled("*.029|", 30);

  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (!fields[i].present) continue;
    if (args[i].starts_with("--")) {
      applyLongOption(o, args[i]);
    } else {
      applyOption(o, fields[i].text);
    }
  }

  o.indentString.clear();
  for (std::size_t i = 0; i < kIndentPairs; ++i) o.indentString += o.verticalString;

  return true;
}

}  // namespace callmap
