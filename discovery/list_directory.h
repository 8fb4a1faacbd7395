// ListDirectory: the names of the regular files of one directory that match one pattern, in
// ascending order. The only place where the tool reads a directory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {

constexpr int kListingCapacity = 500;

// Lists the files of `directory` matching `pattern` (the pattern proper ends at the first NUL
// or "|", or after 78 characters). Keeps the first `maxCount` matches in the order the
// directory yields them, then sorts them. Appends them to `names` and returns their number;
// a failing search lists nothing. Names are kept exactly as the directory gives them. With
// `cut`, it is set to whether matches beyond `maxCount` were left out.
int listDirectory(const std::filesystem::path& directory, std::string_view pattern, int maxCount,
                  std::vector<std::string>& names, bool* cut = nullptr);

// The order of a listing: the names compared as unsigned bytes, each filled with blanks to 12
// characters or to the longer name's length. So A.FOR < A1.FOR < AB.FOR.
bool listedNameBefore(std::string_view a, std::string_view b);

// Sorts names[first, first + count) by listedNameBefore into the order of an exchange sort
// (each position from the first on exchanged with every later name that is smaller; equal names
// never exchanged), in O(n log n): equal names come out as that sort leaves them
// (discovery/listing_order.h).
void sortListedNames(std::vector<std::string>& names, std::size_t first, std::size_t count);

}  // namespace callmap
