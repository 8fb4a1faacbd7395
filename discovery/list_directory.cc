/*
 * Appends one directory's matching names to the caller's vector and sorts only that new tail. The
 * sort works on positions, not strings: a stable sort brings equal names together, each run of
 * them is then reordered by orderEqualNames, and the strings move once at the end. Runs go in
 * ascending order because each depends on where the smaller names were listed.
 */
#include "discovery/list_directory.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

#include "base/text_field.h"
#include "discovery/directory_search.h"
#include "discovery/listing_order.h"
#include "discovery/name_pattern.h"

namespace callmap {

bool listedNameBefore(std::string_view a, std::string_view b) {
  const std::size_t width = std::max({kListedNameWidth, a.size(), b.size()});
  for (std::size_t i = 0; i < width; ++i) {
    // Unsigned, since a signed char would put bytes above 7F before the blank.
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y;
  }
  return false;
}

void sortListedNames(std::vector<std::string>& names, std::size_t first, std::size_t count) {
  if (count < 2) return;
  const auto name = [&](std::size_t position) -> const std::string& {
    return names[first + position];
  };
  // The listing positions in sorted order, equal names first in their listed order; then each
  // run of equal names in the exchange sort's order of them.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return listedNameBefore(name(a), name(b));
  });
  PositionCounts smaller;
  resetPositionCounts(smaller, count);
  std::vector<std::size_t> run;
  for (std::size_t k = 0; k < count;) {
    // The order is already ascending, so "not before" here means equal.
    std::size_t end = k + 1;
    while (end < count && !listedNameBefore(name(order[k]), name(order[end]))) ++end;
    if (end - k > 1) {
      run.assign(order.begin() + static_cast<std::ptrdiff_t>(k),
                 order.begin() + static_cast<std::ptrdiff_t>(end));
      // The stable sort left the run's positions increasing, as orderEqualNames requires.
      orderEqualNames(run, smaller, count);
      std::copy(run.begin(), run.end(), order.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // Added only after the run is ordered, so `smaller` never counts the run itself. For "B", "B
    // ", "A", position 2 goes in first and turns the run {0, 1} into {1, 0}.
    for (; k < end; ++k) addPosition(smaller, order[k]);
  }
  // A second vector, because moving in place would overwrite names not yet read.
  std::vector<std::string> sorted;
  sorted.reserve(count);
  for (const std::size_t position : order) sorted.push_back(std::move(names[first + position]));
  std::move(sorted.begin(), sorted.end(), names.begin() + static_cast<std::ptrdiff_t>(first));
}

int listDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                  std::vector<std::string>& names, bool* cut) {
  const std::size_t first = names.size();
  const int count = searchDirectory(directory, patternProper(pattern), maxCount, names, cut);
  if (count > 1) sortListedNames(names, first, static_cast<std::size_t>(count));
  return count;
}

}  // namespace callmap
