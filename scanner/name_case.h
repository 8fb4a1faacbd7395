// The case conversion (phase 8): brings every stored name into the chart case.
#pragma once

namespace callmap {

struct LineOutput;
struct NameList;
struct RoutineIndex;
struct SiteLog;

// "Capitalizing all names..." or, with -L (capitals false), "Decapatalizing all names...", and
// every stored name rewritten in place: the NameList's, the entry points' and the site log's.
void convertNameCase(LineOutput& console, NameList& names, RoutineIndex& routines, SiteLog& sites,
                     bool capitals);

}  // namespace callmap
