#include "scanner/function_names.h"

#include "driver/run_context.h"

namespace callmap {

void listFunctionNames(RunContext&) {}

}  // namespace callmap
