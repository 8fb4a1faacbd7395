#include "scanner/name_case.h"

#include "base/line_writer.h"
#include "base/text_field.h"
#include "driver/run_context.h"

namespace callmap {

void convertNameCase(RunContext& ctx) {
  const bool capitals = ctx.options.capitals;
  // The heading's spelling is the tool's own.
  writeFree(ctx.console, {capitals ? "Capitalizing all names..." : "Decapatalizing all names..."});
  // The scanner stores capitals, so the first rule changes nothing; it runs all the same.
  for (char& c : ctx.names.text) c = capitals ? toCapital(c) : toSmall(c);
  for (EntryPoint& entry : ctx.routines.entryPoints) {
    for (char& c : entry.name) c = capitals ? toCapital(c) : toSmall(c);
  }
  for (char& c : ctx.sites.text) c = capitals ? toCapital(c) : toSmall(c);
}

}  // namespace callmap
