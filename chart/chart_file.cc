#include "chart/chart_file.h"

#include "driver/run_context.h"

namespace callmap {

void openChart(RunContext&) {}
void writeHeader(RunContext&) {}
void writeTreeLine(RunContext&, std::int32_t, bool, std::int32_t) {}
void writeSpacingLine(RunContext&, std::int32_t) {}
void closeChart(RunContext&) {}
void abandonChart(RunContext& ctx) { ctx.chart.handle.closeFile(); }

}  // namespace callmap
