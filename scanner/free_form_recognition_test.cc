/*
 * Runs short Fortran sources through the scanner and compares the entries it stores, and in some
 * tests its console text, with exact expectations. An entry reads as a digit, a blank and the name
 * in capitals: 1 for a PROGRAM, 2 a SUBROUTINE, 3 a call, 4 a FUNCTION and 5 a function reference.
 * Entries form one list in which calls and references follow the routine they belong to, so both
 * order and completeness are tested. Most tables go through expectScans, one scan for each case;
 * tests that need several files, a stop or the console call scan themselves.
 */
#include "scanner/free_form_recognition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_field.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::ScanResult;
using Files = testing::SourceFiles;
using Entries = std::vector<std::string>;

// `args` replaces the default as a whole, so a caller that adds an option such as -F has to pass
// "M" again.
ScanResult scan(const Files& files, const std::vector<std::string>& args = {"M"}) {
  return testing::scanFiles(files, args);
}

// The console of a scan: each line after a CR LF, as the line writer frames them while the
// run goes on.
std::string console(const std::vector<std::string>& lines) {
  std::string bytes;
  // The CR LF stands before each line and nothing follows the last: A and B give "\r\nA\r\nB". A
  // test whose output goes on after its last line, as when a run stops, has to append the rest
  // itself.
  for (const std::string& line : lines) bytes += "\r\n" + line;
  return bytes;
}

// The console shows a file's name filled with blanks to a fixed width, and the comparison is
// exact, so the trailing blanks belong to the expected text.
std::string echo(const std::string& fileName) {
  return blankFilled(fileName, kListedNameWidth);
}

// One free-form file's entries and console, for the table tests.
struct Case {
  // Goes into the failure messages only. The cases of a table share the same EXPECT lines, so
  // without it a failure would not tell which case broke.
  const char* what;
  std::vector<std::string> lines;
  Entries expected;
};

// The name F.f90 matters: its extension selects the free-form rules. The checks are EXPECTs, so
// one failing case does not keep the rest of its table from running.
void expectScans(const Case& c, const std::vector<std::string>& args = {"M"}) {
  const ScanResult s = scan({{"F.f90", c.lines}}, args);
  EXPECT_FALSE(s.stopped) << c.what << s.console;
  EXPECT_EQ(s.entries, c.expected) << c.what;
}

// What has to be settled before a statement's words count: `sec&` and `&ond` join without a blank
// into SECOND, a semicolon or CALL inside a character constant is mere text, and a comment hides
// the `call d` after it. Names are compared in capitals, so Other_One and Other_one make one
// entry.
TEST(FreeFormRecognitionTest, CommentsContinuationsSemicolonsLabels) {
  const Case cases[] = {
      {"comments and continuations",
       {"program main  ! the main program", "  ! call not_this", "  call first(a, &   ! continued",
        "             b)", "  call sec&", "      &ond", "  print *, 'call &",
        "     &not_this_either(x)'", "  x = 1 ! call nor_this", "end program main"},
       {"1 MAIN", "3 FIRST", "3 SECOND"}},
      {"semicolons",
       {"subroutine s; call a; call b", "  x = 1; call c ! ; call d", "  s = ';'; call e; end"},
       {"2 S", "3 A", "3 B", "3 C", "3 E"}},
      {"labels",
       {"subroutine s", "10 call a", "20   if (x > 0) call b", "100 format (i4)", "  go to 10",
        "end"},
       {"2 S", "3 A", "3 B"}},
      {"preprocessor lines: every branch is read",
       {"#define N 3", "subroutine s", "#ifdef FAST", "  call fast", "#else", "  call slow",
        "#endif", "end subroutine"},
       {"2 S", "3 FAST", "3 SLOW"}},
      {"upper and lower case mixed",
       {"Subroutine Mixed_Case(X)", "  Call Other_One(X)", "  CALL lower", "  cAlL Other_one",
        "End Subroutine Mixed_Case"},
       {"2 MIXED_CASE", "3 OTHER_ONE", "3 LOWER"}},
      {"a line beginning with C is no comment",
       {"subroutine s", "CALL FROM_COLUMN_1", "c = 1", "end"},
       {"2 S", "3 FROM_COLUMN_1"}},
  };
  for (const Case& c : cases) expectScans(c);
}

TEST(FreeFormRecognitionTest, Calls) {
  // CALL = 3 and CALL(4) begin with the very word CALL, so the first word alone cannot make a CALL
  // statement. CALLX has the first letter and length of CLASS, slot 2 * 16 + 5 = 37 in openingOf,
  // and only the comparison of the whole word keeps it from being taken for one.
  const Case cases[] = {
      {"plain calls, blanks before the name and the arguments",
       {"call init", "call init(a, n)", "call   solve (a)"},
       {"3 INIT", "3 SOLVE"}},
      {"a logical IF's CALL",
       {"if (n > 0) call report(n)", "IF(A)CALL B", "if (s == ')' .or. f(g(1))) call quoted",
        "if (x) then", "else if (y) then", "end if"},
       {"3 REPORT", "3 B", "3 QUOTED"}},
      {"after a construct name",
       {"check: if (x) call named", "outer : call spaced"},
       {"3 NAMED", "3 SPACED"}},
      {"type-bound calls: % and the name after the last %",
       {"call self%layers(n)%forward(x)", "call g%reset()", "call g % reset", "call a(1)%b(2)%c"},
       {"3 %FORWARD", "3 %RESET", "3 %C"}},
      {"no CALL statements",
       {"recall = 1", "x = 'call y'", "callx = 2", "call = 3", "call(4)", "y = x; recall z",
        "print *, call_me(1)", "if (x) call_it = 1"},
       {}},
      {"the name runs to a blank, ( or %", {"call a$b.c,d)"}, {"3 A$B.C,D)"}},
      {"one entry per name, none for the routine itself",
       {"call plot", "call plot(1)", "call m"},
       {"3 PLOT"}},
  };
  // Calls are recorded only while a routine is current, so each case gets a PROGRAM line before
  // its own lines and that program's entry before its own entries. The loop copies the case
  // because the table is const.
  for (Case c : cases) {
    c.lines.insert(c.lines.begin(), "program m");
    c.expected.insert(c.expected.begin(), "1 M");
    expectScans(c);
  }
}

TEST(FreeFormRecognitionTest, CallWithoutANameStops) {
  const ScanResult s = scan({{"F.f90", {"program m", "! x", "  x = 1; call ! nothing", "end"}}});
  EXPECT_TRUE(s.stopped);
  // The line number is that of the statement's last line.
  EXPECT_EQ(s.console, console({echo("F.f90"), "NAME NOT FOUND", "FILE: F.f90               ",
                                "LINE#           3:       CALL", " "}) +
                           "\r\n\r\n");
}

TEST(FreeFormRecognitionTest, Declarations) {
  // The heads of the second case have no END between them: a declaration is enough to start the
  // next routine. In the third case `real real` fails for its second type and REALFUNCTION because
  // it is one word, while `integer (kind = 4)function` passes, as the closing parenthesis already
  // ends the type. All its lines stand in program M, so a head wrongly accepted would show as a
  // further entry.
  const Case cases[] = {
      {"PROGRAM, SUBROUTINE, FUNCTION",
       {"program main", "end", "subroutine s(a, b) bind(c)", "end", "function f(x) result(y)",
        "end"},
       {"1 MAIN", "2 S", "4 F"}},
      {"prefixes and types, in any order",
       {"recursive subroutine a(n)", "pure integer function b(x)",
        "elemental real(kind=8) function c(x)", "real*8 pure function d(x)",
        "character*(*) function e(s)", "character(len=10) function f()",
        "double precision function g(x)", "doubleprecision function h(x)",
        "double complex function i(z)", "complex(8) function j(z)", "logical function k()",
        "type(point) function l(p)", "module class(t) function n()",
        "impure elemental subroutine o(x)", "non_recursive function p()",
        "integer (kind = 4)function q()"},
       {"2 A", "4 B", "4 C", "4 D", "4 E", "4 F", "4 G", "4 H", "4 I", "4 J", "4 K", "4 L", "4 N",
        "2 O", "4 P", "4 Q"}},
      {"no declarations",
       {"program m", "real x", "real function", "integer function_count", "type point",
        "type, extends(point) :: point3", "type(point) :: p", "end type", "subroutine = 1",
        "real real function r(x)", "pure pure", "realfunction s(x)", "real*8function t(x)",
        "print *, 'function u(x)'", "x = function(1)", "procedure(iface) :: v",
        "class(t), pointer function m()"},
       {"1 M"}},
      {"a head across continuation lines",
       {"real(kind=8) &", "  function &", "  &long_one(x)"},
       {"4 LONG_ONE"}},
  };
  for (const Case& c : cases) expectScans(c);
}

TEST(FreeFormRecognitionTest, DuplicateDeclarations) {
  const ScanResult s = scan(
      {{"A.f90", {"subroutine x", "  call p", "end subroutine x"}},
       {"B.f90",
        {"subroutine x(a)", "  call q", "end subroutine", "subroutine y", "  call r", "end"}}});
  // The second X is not stored, and its call to Q goes with it: calls are skipped until the next
  // declaration, Y, which is stored as usual.
  EXPECT_EQ(s.entries, (Entries{"2 X", "3 P", "2 Y", "3 R"}));
  EXPECT_EQ(s.console,
            console({echo("A.f90"), echo("B.f90"), "WARNING: Double SUBROUTINE declaration.",
                     "First declaration is used!", "SUBROUTINE: X"}));
}

TEST(FreeFormRecognitionTest, LongNamesAreComparedWhole) {
  // Both names are longer than the 20 characters an entry shows, so the expected entries end in
  // the middle of a word.
  const std::string routine = "a_routine_of_25_characters";
  const std::string called = "called_name_of_25_letters";
  const ScanResult s =
      scan({{"F.f90",
             {"subroutine " + routine, "  call " + called, "  call " + called + "(1)", "end",
              "subroutine " + routine, "end"}}});
  // A declaration longer than 20 characters never equals a stored one, so it is stored again
  // without a warning; a reference is stored once per routine, as in fixed form.
  EXPECT_EQ(s.entries, (Entries{"2 A_ROUTINE_OF_25_CHAR", "3 CALLED_NAME_OF_25_LE",
                                "2 A_ROUTINE_OF_25_CHAR"}));
  // The echo alone, without the double declaration warning that the short name X gets in
  // DuplicateDeclarations.
  EXPECT_EQ(s.console, console({echo("F.f90")}));
}

// After the statement, `call after` is stored only while a routine is current.
TEST(FreeFormRecognitionTest, WhatEndsARoutine) {
  // ENDX gives the word X and END = 2 no word at all, so neither names a unit. END SUBROUTINE = 3
  // does name one, but what follows is not a single name, so nameOrNothing refuses it. END MODULE
  // M ends nothing because MODULE is not among the words endsRoutine accepts after END. MODULE
  // PROCEDURE without a further name reads as a module called PROCEDURE, and so ends the routine
  // like MODULE M.
  struct EndCase {
    const char* statement;
    bool ends;
  } cases[] = {
      {"end", true},
      {"END SUBROUTINE", true},
      {"endsubroutine s", true},
      {"end function f", true},
      {"end program", true},
      {"end procedure p", true},
      {"100 end", true},
      {"module m", true},
      {"submodule (parent) child", true},
      {"submodule(a:b) c", true},
      {"block data", true},
      {"blockdata init", true},
      {"block data init", true},
      {"end if", false},
      {"enddo", false},
      {"end type t", false},
      {"end module m", false},
      {"end block", false},
      {"end select", false},
      {"end interface", false},
      {"endx = 1", false},
      {"end = 2", false},
      {"end subroutine = 3", false},
      {"module procedure", true},
      {"block", false},
      {"modulex = 4", false},
  };
  for (const EndCase& c : cases) {
    const ScanResult s = scan(
        {{"F.f90",
          {"subroutine s", "  call before", std::string("  ") + c.statement, "  call after"}}});
    // BEFORE is expected either way, which shows that the routine was current up to the statement
    // under test.
    const Entries expected =
        c.ends ? Entries{"2 S", "3 BEFORE"} : Entries{"2 S", "3 BEFORE", "3 AFTER"};
    EXPECT_EQ(s.entries, expected) << c.statement;
  }
}

// The scan stores a module's procedures and internal procedures under names qualified by
// their scope; the name resolution decides what the chart shows.
TEST(FreeFormRecognitionTest, ModulesAndInternalProcedures) {
  // Declarations carry the path of their scopes, as in MAIN::OUTER::INNER, while calls keep the
  // name as written. In the interface case the depth goes to 2 at the nested block and back to 1
  // at its end, so HIDDEN_TOO is still inside; a mere flag would let it through. The call to F is
  // stored because the END SUBROUTINE and END FUNCTION lines within the blocks did not end USER.
  const Case cases[] = {
      {"module procedures after CONTAINS",
       {"module m", "  use other, only: f", "  integer :: n = 0", "contains", "  subroutine p",
        "    call q", "  end subroutine p", "  subroutine q", "  end subroutine q", "end module m"},
       {"2 M::P", "3 Q", "2 M::Q"}},
      {"internal procedures",
       {"program main", "  call outer", "contains", "  subroutine outer", "    call inner",
        "  contains", "    subroutine inner", "      call leaf", "    end subroutine inner",
        "  end subroutine outer", "end program main"},
       {"1 MAIN", "3 OUTER", "2 MAIN::OUTER", "3 INNER", "2 MAIN::OUTER::INNER", "3 LEAF"}},
      {"interface blocks: nothing inside is declared or stored",
       {"subroutine user(f)",
        "  interface",
        "    subroutine f(x)",
        "      real x",
        "      call hidden",
        "    end subroutine f",
        "    function g(y)",
        "      interface",
        "        subroutine h",
        "        end subroutine",
        "      end interface",
        "      call hidden_too",
        "    end function g",
        "  end interface",
        "  abstract interface",
        "    subroutine cb()",
        "    end subroutine",
        "  end interface",
        "  interface gen",
        "    module procedure a, b",
        "  end interface gen",
        "  interface operator(+)",
        "    module procedure add",
        "  endinterface",
        "  call f(1.0)",
        "end subroutine user"},
       {"2 USER", "3 F"}},
      {"interface = 1 is an assignment",
       {"subroutine s", "  interface = 1", "  call a", "end"},
       {"2 S", "3 A"}},
  };
  for (const Case& c : cases) expectScans(c);
}

TEST(FreeFormRecognitionTest, SeparateModuleProcedures) {
  // The heads in API.f90 stand in an interface block and declare nothing, so the entries all come
  // from the bodies in IMPL.f90.
  const Files files = {{"API.f90",
                        {"module api", "  interface", "    module subroutine show(x)",
                         "    end subroutine", "    module real function mean(x)",
                         "    end function mean", "  end interface", "end module api"}},
                       {"IMPL.f90",
                        {"submodule (api) impl", "contains", "  module procedure show",
                         "    call put(mean(x))", "  end procedure show", "  module procedure mean",
                         "    mean = total(x)", "  end procedure", "end submodule impl"}}};
  // Without -F a MODULE PROCEDURE is a SUBROUTINE.
  const ScanResult plain = scan(files);
  // A separate module procedure is stored under its module's name.
  EXPECT_EQ(plain.entries, (Entries{"2 API::SHOW", "3 PUT", "2 API::MEAN"}));
  EXPECT_EQ(plain.console, console({echo("API.f90"), echo("IMPL.f90")}));
  // With -F the pre-pass has MEAN from the interface body: a FUNCTION, and referred to.
  const ScanResult functions = scan(files, {"M", "-F"});
  // `total(x)` leaves no entry: no FUNCTION of that name is declared in these files, so it may as
  // well be an array.
  EXPECT_EQ(functions.entries, (Entries{"2 API::SHOW", "3 PUT", "5 MEAN", "4 API::MEAN"}));
  // The function list comes before the first file's echo, since the pre-pass has gone through the
  // files by then.
  EXPECT_EQ(functions.console, console({"Listing all FUNCTION names.", "MEAN                ",
                                        echo("API.f90"), echo("IMPL.f90")}));
}

TEST(FreeFormRecognitionTest, FunctionReferences) {
  // These functions are placed after the program that refers to them, so the references are found
  // only because the pre-pass collects the names first.
  const std::vector<std::string> library = {
      "integer function f(n)",           "  f = 1", "end function",
      "pure real(kind=8) function g(x)", "  g = x", "end function g",
      "function total(u) result(t)",     "  t = 0", "end function"};
  // In `call plot(g(x), f(y))` the text has G before F, yet F is stored first: references follow
  // the order of the function list, after the statement's CALL. In `print *, 'f(1)', f(2)` the
  // search has to go on past the quoted occurrence to find the real one.
  const Case cases[] = {
      {"once however often, blanks before (", {"y = f(x) + f (z) + g(1)"}, {"5 F", "5 G"}},
      {"whole words only", {"y = xf(1) + f_2(1) + f2(1) + ff(3)"}, {}},
      {"a component or binding of that name counts", {"y = s%total(u)"}, {"5 TOTAL"}},
      {"followed by (", {"y = f + total"}, {}},
      {"not inside a character constant", {"print *, 'f(x)', \"g(1)\""}, {}},
      {"a later occurrence counts", {"print *, 'f(1)', f(2)", "y = fx + f(1)"}, {"5 F"}},
      {"inside a constant across the join", {"print *, 'total(u) &", "  &is kept'"}, {}},
      {"a name across the join", {"y = to&", "  &tal(u)"}, {"5 TOTAL"}},
      {"CALL first, then list order", {"call plot(g(x), f(y))"}, {"3 PLOT", "5 F", "5 G"}},
      {"in a logical IF's condition", {"if (g(1) > 0) call p"}, {"3 P", "5 G"}},
      {"as written, a tab before (", {"10 y = 2 * F\t(x); z = Total (y)"}, {"5 F", "5 TOTAL"}},
      {"only other names before (", {"y = b(i) + c(j)"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"program m"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.insert(lines.end(), {"end program", "! the library"});
    lines.insert(lines.end(), library.begin(), library.end());
    Entries expected = {"1 M"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    // The library adds its three declarations to each case and no references, as its bodies hold
    // no function name before a parenthesis.
    expected.insert(expected.end(), {"4 F", "4 G", "4 TOTAL"});
    const ScanResult s = scan({{"F.f90", lines}}, {"M", "-F"});
    EXPECT_FALSE(s.stopped) << c.what << s.console;
    EXPECT_EQ(s.entries, expected) << c.what;
  }
}

TEST(FreeFormRecognitionTest, FunctionReferencesStoredOncePerRoutine) {
  const ScanResult s = scan(
      {{"F.f90",
        {"program m", "  y = f(1)", "  y = f(2) + g(1)", "end program", "subroutine s",
         "  y = g(f(1))", "  y = f(2) + g(3)", "end", "integer function f(n)", "  f = g(n) + f2(n)",
         "end function", "integer function g(n)", "  g = f(n)", "end function"}}},
      {"M", "-F"});
  // S lists F and G again although M has them, since the once-only rule starts afresh with each
  // routine. In F's body only G counts: `f =` has no parenthesis after it, and F2 is another name.
  EXPECT_EQ(s.entries,
            (Entries{"1 M", "5 F", "5 G", "2 S", "5 F", "5 G", "4 F", "5 G", "4 G", "5 F"}));
}

TEST(FreeFormRecognitionTest, FunctionReferencesInDeclarationsAndBodies) {
  // A head is searched for references after its routine is stored, so KP, used in the kind of G's
  // result, comes after G and before FACT from the body. The recursive `fact(n - 1)` adds nothing.
  const ScanResult s = scan(
      {{"F.f90",
        {"recursive integer function fact(n) result(r)", "  r = 1",
         "  if (n > 1) r = n * fact(n - 1)", "end function fact", "real(kind=kp(1)) function g(x)",
         "  g = fact(2)", "end function", "integer function kp(i)", "  kp = 8", "end function"}}},
      {"M", "-F"});
  // Only the function itself is no reference in its declaration and body.
  EXPECT_EQ(s.entries, (Entries{"4 FACT", "4 G", "5 KP", "5 FACT", "4 KP"}));
}

TEST(FreeFormRecognitionTest, NoRoutineAtTheStartOfAFile) {
  // Entries are one list, so an ORPHAN wrongly stored would appear to be a call made by A.
  const ScanResult s =
      scan({{"A.f90", {"subroutine a", "  call x", "end"}}, {"B.f90", {"  call orphan", "end"}}});
  EXPECT_EQ(s.entries, (Entries{"2 A", "3 X"}));
  // Nor a function reference, with -F.
  const ScanResult f = scan({{"A.f90",
                              {"integer function a(n)", "  a = n", "end function",
                               "integer function b(n)", "  b = n", "end function"}},
                             {"B.f90", {"  y = a(1)", "end"}}},
                            {"M", "-F"});
  // Two functions are needed here: a reference to the routine declared last could be dropped
  // merely as its own name, whereas A after B would show as a 5 entry if B still counted as
  // current.
  EXPECT_EQ(f.entries, (Entries{"4 A", "4 B"}));
}

TEST(FreeFormRecognitionTest, MixedRun) {
  // The .f and .FOR files are read by the columns-only rules (or those of --fixed-form), the .f90
  // file by the free-form rules either way. A fixed-form file's statements before its first
  // declaration still belong to the routine declared last.
  const Files files = {
      {"MAIN.f",
       {"      PROGRAM MAIN", "C     CALL COMMENTED", "      CALL FREE1; CALL LOST", "      END"}},
      {"LIB.f90",
       {"subroutine free1", "  call fixed2; call also", "C comment? no: a statement", "end"}},
      {"OLD.FOR", {"      CALL BEFORE", "      SUBROUTINE FIXED2", "      END"}}};
  // Both runs must give the same result. The size in the failure message tells them apart: 1
  // without --fixed-form, 2 with it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"M"}, std::vector<std::string>{"M", "--fixed-form"}}) {
    const ScanResult s = scan(files, args);
    // By the columns-only rules a semicolon separates nothing, so FREE1 keeps it and LOST is never
    // seen; in LIB.f90 it does separate, which gives ALSO. BEFORE falls to FREE1, the last routine
    // declared, although that is in another file.
    EXPECT_EQ(s.entries, (Entries{"1 MAIN", "3 FREE1;", "2 FREE1", "3 FIXED2", "3 ALSO", "3 BEFORE",
                                  "2 FIXED2"}))
        << args.size();
    EXPECT_EQ(s.console, console({echo("MAIN.f"), echo("LIB.f90"), echo("OLD.FOR")}));
  }
}

TEST(FreeFormRecognitionTest, FreeFormExtensions) {
  // Only the last extension counts, in capitals or not: L.f90.FOR goes by FOR. Two digits after
  // the F are not enough, as .f77 shows, and .f900 is not taken for .f90.
  struct FormCase {
    const char* fileName;
    bool free;
  } cases[] = {
      {"A.f90", true},  {"B.F90", true},   {"C.f95", true},  {"D.F03", true},
      {"E.f08", true},  {"F.f18", true},   {"G.fOr", false}, {"H.f", false},
      {"I.f77", false}, {"J.f900", false}, {"K", false},     {"L.f90.FOR", false},
  };
  // The statements start in column 7, where either form accepts them, so the two results differ
  // only in how the "!" is read.
  for (const FormCase& c : cases) {
    // In free form a "!" begins a comment; by the columns-only rules it belongs to the name.
    const ScanResult s = scan({{c.fileName, {"      SUBROUTINE S", "      CALL A!B"}}});
    EXPECT_EQ(s.entries, (Entries{"2 S", c.free ? "3 A" : "3 A!B"})) << c.fileName;
  }
}

}  // namespace
}  // namespace callmap
