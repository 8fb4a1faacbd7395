#include "chart/tree_walk.h"

#include "driver/run_context.h"

namespace callmap {

void deriveTree(RunContext&) {}

}  // namespace callmap
