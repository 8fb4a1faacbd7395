// The FunctionNameList and the function pre-pass (phase 5, only with -F).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "scanner/function_search.h"

namespace callmap {

struct Scan;

constexpr std::size_t kFunctionNameCapacity = 500;  // without --unlimited

struct FunctionNameList {
  // 20 characters each (a longer name cut, or whole with --unlimited), in the order first found.
  std::vector<std::string> functionNames;
  std::vector<std::string> functionTexts;  // each name's full text as declared
  std::unordered_set<std::string> known;   // functionNames, for the test of a name found again
  FunctionSearch search;                   // over functionTexts, built once the pre-pass is done
};

// How the pre-pass reads a file by the fixed-form or the free-form rules: passing over the
// statements that cannot hold a FUNCTION head or change what the next ones mean, or reading
// every statement (the same list, slower: what the faster reading is checked against).
enum class PrePassReading { kPassingOver, kEveryStatement };

// Phase 5: "Listing all FUNCTION names." and the names of every FUNCTION declaration line
// (in a free-form file: of every FUNCTION declaration statement).
void listFunctionNames(const Scan& scan, PrePassReading reading = PrePassReading::kPassingOver);

// Whether the pre-pass has found a FUNCTION of this name, compared whole.
bool isKnownFunction(const FunctionNameList& list, std::string_view name);

}  // namespace callmap
