#include "scanner/free_form_plain.h"

#include <gtest/gtest.h>

#include <string>

#include "scanner/byte_blocks.h"

namespace callmap {
namespace {

// Whether the statement whose first piece is `piece` is plain; the piece is followed by
// blanks, as in a read buffer.
bool plain(const std::string& piece, bool goesOn = false) {
  const std::string bytes = piece + std::string(kBlockSize, ' ');
  return isPlainFreeFormStatement(std::string_view(bytes).substr(0, piece.size()),
                                  leadingNameLength(bytes.data()), goesOn);
}

TEST(FreeFormPlainTest, FirstWords) {
  struct Case {
    const char* piece;
    bool goesOn;
    bool plain;
  } cases[] = {
      // Assignments, DO, ELSE, I/O and the like say nothing; any case.
      {"x = 1", false, true},
      {"Sum_X(i) = a(i) + b", false, true},
      {"do i = 1, n", false, true},
      {"else", false, true},
      {"ELSE IF (x > 0) THEN", false, true},
      {"write (*, 110) s", false, true},
      {"continue", false, true},
      {"callfoo = 1", false, true},
      {"x = &", true, true},
      // The words recognition and the scope notes look at, in any case.
      {"call a(x)", false, false},
      {"Call\ta", false, false},
      {"use m", false, false},
      {"integer :: n", false, false},
      {"real(dp) function f(x)", false, false},
      {"double precision x", false, false},
      {"type :: t", false, false},
      {"contains", false, false},
      {"public", false, false},
      {"private :: f", false, false},
      {"procedure(f), pointer :: p", false, false},
      {"select type (a)", false, false},
      {"associate (p => q)", false, false},
      {"block", false, false},
      {"entry e(x)", false, false},
      {"module procedure f", false, false},
      {"non_recursive subroutine s", false, false},
      // IF: plain without "CA" in its line.
      {"if (x > 0) then", false, true},
      {"if (k < 0) n = 0", false, true},
      {"if (k < 0) call f", false, false},
      {"if (s == 'cab') then", false, false},
      {"if (x > 0 .and. &", true, false},
      // END IF and END DO; any other END.
      {"end if", false, true},
      {"End Do sweep", false, true},
      {"endif", false, true},
      {"enddo", false, true},
      {"end", false, false},
      {"end subroutine s", false, false},
      {"end select", false, false},
      {"end block", false, false},
      {"endmodule", false, false},
      {"end i", true, false},
      {"end ifx", false, false},
      // After a construct name, the statement decides.
      {"outer: do i = 1, n", false, true},
      {"outer :\tend do", false, true},
      {"outer: if (x) call f", false, false},
      {"outer: select type (a)", false, false},
      {"outer: block", false, false},
      {"a: b: do", false, false},
      {"type: do", false, false},
      {"outer:", false, false},
      {"outer: ", true, false},
      {"x :: y", false, false},
      {": x", false, false},
      // A word that goes on past the piece.
      {"outer", true, false},
      {"outer  ", true, false},
      {"ca", true, false},
      {"abcdefghijklmnopq = 1", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(plain(c.piece, c.goesOn), c.plain) << c.piece;
}

}  // namespace
}  // namespace callmap
