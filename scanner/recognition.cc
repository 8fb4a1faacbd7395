#include "scanner/recognition.h"

#include "driver/run_context.h"

namespace callmap {

void examineStatement(RunContext&) {}

}  // namespace callmap
