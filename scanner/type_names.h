// The TypeNameTable: the type words that may open a typed FUNCTION declaration, in order.
#pragma once

#include <string_view>

namespace callmap {

inline constexpr std::string_view kTypeNameTable[] = {
    "REAL", "INTEGER", "CHARACTER", "LOGICAL", "COMPLEX", "DOUBLE PRECISION", "DOUBLE COMPLEX",
};

}  // namespace callmap
