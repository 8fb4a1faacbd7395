/*
 * Chooses a file's reading rules by its extension first, so the fixedForm flag only decides
 * between the two column-based forms.
 */
#include "scanner/source_form.h"

#include "base/text_field.h"

namespace callmap {
namespace {

constexpr std::string_view kFreeFormExtensions[] = {"f90", "f95", "f03", "f08", "f18"};

bool hasFreeFormExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  // A slash after the last dot means the dot belongs to a directory: "lib.f90/solver" has no
  // extension.
  if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos) {
    return false;
  }
  const std::string_view extension = fileName.substr(dot + 1);
  for (std::string_view free : kFreeFormExtensions) {
    if (equalIgnoringCase(extension, free)) return true;
  }
  return false;
}

}  // namespace

SourceForm sourceFormOf(bool fixedForm, std::string_view fileName) {
  if (hasFreeFormExtension(fileName)) return SourceForm::kFree;
  return fixedForm ? SourceForm::kFixed : SourceForm::kColumnsOnly;
}

}  // namespace callmap
