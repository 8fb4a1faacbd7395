#include "discovery/list_directory.h"

#include <algorithm>
#include <utility>

#include "base/text_field.h"
#include "discovery/directory_search.h"
#include "discovery/name_pattern.h"

namespace callmap {

bool listedNameBefore(std::string_view a, std::string_view b) {
  const std::size_t width = std::max({kListedNameWidth, a.size(), b.size()});
  for (std::size_t i = 0; i < width; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y;
  }
  return false;
}

void sortListedNames(std::vector<std::string>& names, std::size_t first, std::size_t count) {
  const std::size_t end = first + count;
  for (std::size_t i = first; i + 1 < end; ++i) {
    for (std::size_t j = i + 1; j < end; ++j) {
      if (listedNameBefore(names[j], names[i])) std::swap(names[j], names[i]);
    }
  }
}

int listDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                  std::vector<std::string>& names) {
  const std::size_t first = names.size();
  const int count = searchDirectory(directory, patternProper(pattern), maxCount, names);
  if (count > 1) sortListedNames(names, first, static_cast<std::size_t>(count));
  return count;
}

}  // namespace callmap
