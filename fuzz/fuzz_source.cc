// Fuzz target: one source file of arbitrary bytes through the line layer, the statement reader
// and recognition, eight ways: as a .FOR file with and without -F, with and without
// --fixed-form (and with both and --prune, which stores a routine's calls of itself), and as a
// free-form .f90 file with and without -F (and with -F and --prune). Each
// finished statement must be in its normal form; after the scanning pass the name tables
// must hold their invariants; the console must be framed as the line writer frames it. The
// function pre-pass, which passes over statements that cannot matter to it, must find what
// reading every statement finds, under --fixed-form and in free form.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_writer.h"
#include "driver/run_context.h"
#include "driver/run_driver.h"
#include "fuzz/fuzz_checks.h"
#include "scanner/function_names.h"
#include "scanner/name_list.h"
#include "scanner/recognition.h"
#include "scanner/statement_reader.h"
#include "tests/test_support.h"

namespace callmap::fuzz {
namespace {

constexpr const char* kFileName = "FUZZ.FOR";
constexpr const char* kFreeFormFileName = "FUZZ.f90";

void scanOnce(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
              const char* fileName, std::string_view bytes) {
  testing::PhaseRun run(dir, arguments);
  RunContext& ctx = run.ctx;
  ctx.sources.fileNames = {fileName};
  const bool stopped = run.stops([&] {
    if (ctx.options.includeFunctions) listFunctionNames(scanOf(ctx));
    resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
    beginFile(scanOf(ctx), fileName);
    while (nextStatement(ctx.reading, ctx.console)) {
      checkStatement(ctx.reading);
      examineStatement(scanOf(ctx));
    }
    endFile(scanOf(ctx));
    closeIndex(ctx.names, ctx.routines);
  });
  if (!stopped) {
    checkTables(ctx);
    endOfRun(ctx);
  } else {
    // A stop leaves no file open.
    FUZZ_CHECK(!ctx.reading.file.handle.isOpen());
  }
  checkConsole(run.console(), true, stopped);
  // The source is only ever read.
  FUZZ_CHECK(readFile(dir / fileName) == bytes);
}

// The pre-pass that passes over statements finds what reading every statement finds: the same
// FUNCTION names, the same console, the same stop.
void comparePrePassReadings(const std::filesystem::path& dir,
                            const std::vector<std::string>& arguments, const char* fileName) {
  struct Outcome {
    std::vector<std::string> texts;
    std::string console;
    bool stopped = false;
  };
  const auto prePass = [&](PrePassReading reading) {
    testing::PhaseRun run(dir, arguments);
    run.ctx.sources.fileNames = {fileName};
    Outcome o;
    o.stopped = run.stops([&] { listFunctionNames(scanOf(run.ctx), reading); });
    o.texts = run.ctx.functions.functionTexts;
    o.console = run.console();
    return o;
  };
  const Outcome fast = prePass(PrePassReading::kPassingOver);
  const Outcome full = prePass(PrePassReading::kEveryStatement);
  FUZZ_CHECK(fast.stopped == full.stopped);
  FUZZ_CHECK(fast.texts == full.texts);
  FUZZ_CHECK(fast.console == full.console);
}

}  // namespace
}  // namespace callmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callmap::fuzz;
  static const std::filesystem::path dir = processDirectory("source");
  static const bool made = (freshDirectory(dir), true);
  (void)made;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {kFileName, kFreeFormFileName}) {
    std::ofstream file(dir / name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"FUZZ"}, std::vector<std::string>{"FUZZ", "-F"},
        std::vector<std::string>{"FUZZ", "--fixed-form"},
        std::vector<std::string>{"FUZZ", "-F", "--fixed-form"},
        std::vector<std::string>{"FUZZ", "-F", "--fixed-form", "--prune"}}) {
    scanOnce(dir, arguments, kFileName, bytes);
  }
  comparePrePassReadings(dir, {"FUZZ", "-F", "--fixed-form"}, kFileName);
  comparePrePassReadings(dir, {"FUZZ", "-F"}, kFreeFormFileName);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"FUZZ"}, std::vector<std::string>{"FUZZ", "-F"},
        std::vector<std::string>{"FUZZ", "-F", "--prune"}}) {
    scanOnce(dir, arguments, kFreeFormFileName, bytes);
  }
  return 0;
}
