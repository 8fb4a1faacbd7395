#include "scanner/statement_reader.h"

#include "driver/run_context.h"

namespace callmap {

void scanSources(RunContext&) {}
void closeSourceFile(RunContext& ctx) { ctx.reading.file.handle.closeFile(); }

}  // namespace callmap
