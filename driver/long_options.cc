#include "driver/long_options.h"

#include "base/text_field.h"

namespace callmap {

const LongOptionName* findLongOption(std::string_view argument) {
  for (const LongOptionName& entry : kLongOptions) {
    const bool takesValue = entry.name.ends_with('=');
    const std::string_view compared = takesValue ? argument.substr(0, entry.name.size()) : argument;
    if (equalIgnoringCase(compared, entry.name)) return &entry;
  }
  return nullptr;
}

}  // namespace callmap
