// The extensions of Fortran sources: the ones --src reads without --ext, and the ones a hint
// counts when --ext leaves them out.
#pragma once

#include <string>
#include <vector>

namespace callmap {

// Without the dot, in lower case (a listing matches them in any letter case): the fixed-form
// ones, then the free-form ones.
inline const std::vector<std::string>& fortranExtensions() {
  static const std::vector<std::string> extensions = {"f",   "for", "ftn", "f77", "fpp",
                                                      "f90", "f95", "f03", "f08", "f18"};
  return extensions;
}

}  // namespace callmap
