#include "scanner/name_case.h"

#include "base/line_writer.h"
#include "base/text_field.h"
#include "scanner/name_list.h"
#include "scanner/site_log.h"

namespace callmap {

void convertNameCase(LineOutput& console, NameList& names, RoutineIndex& routines, SiteLog& sites,
                     bool capitals) {
  // The heading's spelling is the tool's own.
  writeFree(console, {capitals ? "Capitalizing all names..." : "Decapatalizing all names..."});
  // The scanner stores capitals, so the first rule changes nothing; it runs all the same.
  for (char& c : names.text) c = capitals ? toCapital(c) : toSmall(c);
  for (EntryPoint& entry : routines.entryPoints) {
    for (char& c : entry.name) c = capitals ? toCapital(c) : toSmall(c);
  }
  for (char& c : sites.names.text) c = capitals ? toCapital(c) : toSmall(c);
  // Its lookup is of the names as they were; made anew from these, should it be asked again.
  sites.names.slots.clear();
}

}  // namespace callmap
