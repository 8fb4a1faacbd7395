#include "scanner/name_list.h"

#include "driver/run_context.h"

namespace callmap {

void resetNameList(RunContext&) {}
bool findDeclaration(const RunContext&, std::string_view, EntryKind) { return false; }
void addDeclaration(RunContext&, std::string_view, EntryKind) {}
bool inCurrentBlock(const RunContext&, std::string_view) { return false; }
void addReference(RunContext&, std::string_view, EntryKind) {}
void closeIndex(RunContext&) {}

}  // namespace callmap
