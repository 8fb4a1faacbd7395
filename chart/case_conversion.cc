/*
 * Calling convertNameCase changes nothing in the run context it receives.
 */
#include "chart/case_conversion.h"

#include "driver/run_context.h"

namespace callmap {

void convertNameCase(RunContext&) {}

}  // namespace callmap
