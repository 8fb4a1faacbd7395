/*
 * These tests exercise the name list and the routine index together. Entries sit in one flat list
 * counted from 1; a declaration opens a block, and the references added after it belong to that
 * block until the next declaration. The index holds the position of each routine's declaration,
 * and closeIndex adds one more slot that ends the last block. Each test therefore resets the
 * tables, adds entries in source order, and closes the index before it reads the end marker. The
 * options given to PhaseRun decide whether names and tables are limited or grow.
 */
#include "scanner/name_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_field.h"
#include "driver/run_context.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::consoleLines;
using testing::PhaseRun;
using testing::TempDir;

// Renders the list as "kind name" strings, so one comparison checks order, kind and text. Position
// 0 holds no entry, hence the loop from 1 up to and including nameCount.
std::vector<std::string> entries(const RunContext& ctx) {
  std::vector<std::string> out;
  for (int p = 1; p <= ctx.names.nameCount; ++p) {
    out.push_back(std::to_string(ctx.names.kinds[p]) + " " + std::string(nameAt(ctx.names, p)));
  }
  return out;
}

TEST(NameListTest, BlocksLookupsAndEndMarker) {
  TempDir dir;
  PhaseRun run(dir.path, {"M"});
  RunContext& ctx = run.ctx;
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  EXPECT_FALSE(inCurrentBlock(ctx.names, ctx.routines, "X"));  // no routine yet

  addDeclaration(ctx.names, ctx.routines, "MAIN", kProgramEntry);
  addReference(ctx.names, ctx.routines, "INIT", kCallEntry);
  EXPECT_TRUE(
      inCurrentBlock(ctx.names, ctx.routines, "MAIN"));  // the block includes its declaration
  // Trailing blanks do not count in a lookup, so a blank-padded name matches the entry INIT.
  EXPECT_TRUE(inCurrentBlock(ctx.names, ctx.routines, "INIT                "));
  addDeclaration(ctx.names, ctx.routines, "INIT", kSubroutineEntry);  // calls nothing
  // The new declaration moved the current block on, so MAIN is out of reach although it is still
  // in the list.
  EXPECT_FALSE(inCurrentBlock(ctx.names, ctx.routines, "MAIN"));
  addDeclaration(ctx.names, ctx.routines, "WORK", kSubroutineEntry);
  EXPECT_FALSE(inCurrentBlock(ctx.names, ctx.routines, "INIT"));  // another routine's name
  // INIT is already in the list twice, yet it is stored again: this block has no entry of that
  // name.
  addReference(ctx.names, ctx.routines, "INIT", kCallEntry);
  addReference(ctx.names, ctx.routines, "F", kFunctionReferenceEntry);
  closeIndex(ctx.names, ctx.routines);

  EXPECT_EQ(entries(ctx),
            (std::vector<std::string>{"1 MAIN", "3 INIT", "2 INIT", "2 WORK", "3 INIT", "5 F"}));
  EXPECT_EQ(ctx.routines.routineCount, 3);
  EXPECT_EQ(ctx.routines.decl[1], 1);
  // INIT has no references, so its block is position 3 alone and WORK follows directly at 4.
  EXPECT_EQ(ctx.routines.decl[2], 3);
  EXPECT_EQ(ctx.routines.decl[3], 4);
  EXPECT_EQ(ctx.routines.decl[4], 7);  // end marker: NameCount + 1

  // The kind must match as well as the name: INIT is declared as a subroutine, so the same search
  // for a function fails.
  EXPECT_TRUE(findDeclaration(ctx.names, ctx.routines, "INIT", kSubroutineEntry));
  EXPECT_FALSE(findDeclaration(ctx.names, ctx.routines, "INIT", kFunctionEntry));
  EXPECT_FALSE(findDeclaration(ctx.names, ctx.routines, "F",
                               kFunctionEntry));  // a reference is no declaration
}

// The 23 letters A to W are stored as the 20 letters A to T. A search compares the name as given,
// without cutting it, so a caller must cut a long name first to find it.
TEST(NameListTest, LongNamesAreStoredCutAndNeverFoundWhole) {
  TempDir dir;
  PhaseRun run(dir.path, {"M"});
  RunContext& ctx = run.ctx;
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  const std::string name23 = "ABCDEFGHIJKLMNOPQRSTUVW";
  addDeclaration(ctx.names, ctx.routines, name23, kFunctionEntry);
  EXPECT_EQ(nameAt(ctx.names, 1), name23.substr(0, 20));
  EXPECT_FALSE(findDeclaration(ctx.names, ctx.routines, name23, kFunctionEntry));
  EXPECT_TRUE(findDeclaration(ctx.names, ctx.routines, name23.substr(0, 20), kFunctionEntry));
}

// With no entries the end marker is 0 + 1, and it lands in slot 1, where a first routine would
// otherwise stand.
TEST(NameListTest, EmptyIndexIsClosedAtOne) {
  TempDir dir;
  PhaseRun run(dir.path, {"M"});
  resetNameList(run.ctx.names, run.ctx.routines, nameRulesOf(run.ctx.options));
  closeIndex(run.ctx.names, run.ctx.routines);
  EXPECT_EQ(run.ctx.routines.decl[1], 1);
}

TEST(NameListTest, TwoThousandEntriesFitAndTheNextStops) {
  TempDir dir;
  PhaseRun run(dir.path, {"M"});
  RunContext& ctx = run.ctx;
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  // Each pass adds two entries, so 1000 passes fill the list to exactly 2000.
  for (int i = 0; i < 1000; ++i) {
    addDeclaration(ctx.names, ctx.routines, "R" + std::to_string(i), kSubroutineEntry);
    addReference(ctx.names, ctx.routines, "C" + std::to_string(i), kCallEntry);
  }
  EXPECT_EQ(ctx.names.nameCount, 2000);
  // Taken before the refused entry, so the comparison below isolates the text which that entry
  // prints.
  const std::string before = run.console();
  EXPECT_TRUE(
      run.stops([&] { addDeclaration(ctx.names, ctx.routines, "ONE_MORE", kSubroutineEntry); }));
  EXPECT_EQ(run.console(), before + "\r\nMaximum number of names exceeded\r\n\r\n");
}

TEST(NameListTest, TwoThousandDeclarationsNeverOverflowTheIndex) {
  TempDir dir;
  PhaseRun run(dir.path, {"M"});
  RunContext& ctx = run.ctx;
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  for (int i = 0; i < 2000; ++i)
    addDeclaration(ctx.names, ctx.routines, "R" + std::to_string(i), kFunctionEntry);
  closeIndex(ctx.names, ctx.routines);
  EXPECT_EQ(ctx.routines.routineCount, 2000);
  // With one routine per entry the marker needs slot 2001, one more than the list has names.
  EXPECT_EQ(ctx.routines.decl[2001], 2001);
  EXPECT_TRUE(run.stops([&] { addReference(ctx.names, ctx.routines, "X", kCallEntry); }));
}

TEST(NameListTest, UnlimitedTablesGrowAndKeepNamesWhole) {
  TempDir dir;
  PhaseRun run(dir.path, {"M", "--unlimited"});
  RunContext& ctx = run.ctx;
  resetNameList(ctx.names, ctx.routines, nameRulesOf(ctx.options));
  // Two names alike in their first 20 characters are two names.
  const std::string prefix = "A_ROUTINE_NAME_OF_20";
  addDeclaration(ctx.names, ctx.routines, prefix + "_FIRST", kSubroutineEntry);
  addReference(ctx.names, ctx.routines, prefix + "_SECOND", kCallEntry);
  // The prefix is exactly 20 characters long, so it would be found here if names were still cut.
  EXPECT_FALSE(findDeclaration(ctx.names, ctx.routines, prefix, kSubroutineEntry));
  EXPECT_TRUE(findDeclaration(ctx.names, ctx.routines, prefix + "_FIRST", kSubroutineEntry));
  EXPECT_FALSE(inCurrentBlock(ctx.names, ctx.routines, prefix + "_THIRD"));
  // Far more entries than the capacity, in one block, so the lookup grows many times over.
  for (int i = 0; i < 20000; ++i)
    addReference(ctx.names, ctx.routines, "C" + std::to_string(i), kCallEntry);
  // Entries made before the growth must still be found after it.
  EXPECT_TRUE(inCurrentBlock(ctx.names, ctx.routines, prefix + "_SECOND"));
  EXPECT_TRUE(inCurrentBlock(ctx.names, ctx.routines, "C0"));
  for (int i = 0; i < 5000; ++i)
    addDeclaration(ctx.names, ctx.routines, "R" + std::to_string(i), kFunctionEntry);
  closeIndex(ctx.names, ctx.routines);

  // 2 first entries + 20000 calls + 5000 functions = 25002. The first routine and the 5000
  // functions make 5001 routines.
  EXPECT_EQ(ctx.names.nameCount, 25002);
  EXPECT_EQ(ctx.routines.routineCount, 5001);
  EXPECT_EQ(ctx.routines.decl[5001], 25002);
  EXPECT_EQ(ctx.routines.decl[5002], 25003);  // the end marker
  EXPECT_EQ(nameAt(ctx.names, 1), prefix + "_FIRST");
  EXPECT_EQ(nameAt(ctx.names, 2), prefix + "_SECOND");
  // C0 stands at position 3, so C19999 stands at 3 + 19999 = 20002.
  EXPECT_EQ(nameAt(ctx.names, 20002), "C19999");
  EXPECT_TRUE(findDeclaration(ctx.names, ctx.routines, prefix + "_FIRST", kSubroutineEntry));
  EXPECT_FALSE(findDeclaration(ctx.names, ctx.routines, prefix + "_FIRST", kFunctionEntry));
  EXPECT_TRUE(findDeclaration(ctx.names, ctx.routines, "R0", kFunctionEntry));
  EXPECT_FALSE(findDeclaration(ctx.names, ctx.routines, "C0", kFunctionEntry));
  EXPECT_FALSE(inCurrentBlock(ctx.names, ctx.routines, "C0"));  // an earlier routine's reference
  // Closing the index leaves the last routine's block current.
  EXPECT_TRUE(inCurrentBlock(ctx.names, ctx.routines, "R4999"));
}

}  // namespace
}  // namespace callmap
