// The case conversion (phase 8): brings every stored name into the chart case.
#pragma once

namespace callmap {

struct RunContext;

// "Capitalizing all names..." or, with -L, "Decapatalizing all names...", and the names of
// NameList entries 1 to NameCount rewritten in place.
void convertNameCase(RunContext& ctx);

}  // namespace callmap
