// The free-form statement reader: reads a free-form file (.f90 and its kin) line by line,
// each line whole, and hands over one statement at a time in the normal form.
//
// Reading rules:
// - A "!" outside a character constant begins a comment that runs to the end of the line. A
//   line that is then blank, and a line whose first character is "#" (a preprocessor line,
//   whatever branch it stands in), is a comment line.
// - A line whose text, comment removed, ends in "&" is continued by the next line that is not
//   a comment line; a first non-blank "&" on that line is dropped. The texts are joined
//   without the "&"s, and a character constant may run across the join.
// - A ";" outside a character constant ends a statement; the rest of the line begins the next.
// - Character constants are delimited by apostrophes or double quotes, a doubled delimiter
//   standing for itself. A leading statement label (digits) is passed over.
// - A tab counts as a blank.
//
// Normal form: columns 1 to 6 blank; the text from column 7 on, from its first non-blank
// character to its last, all in capitals. A statement without text is not handed over.
// currentLineNumber is the number of the statement's last line (counted from 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace callmap {

struct FunctionSearch;
struct LineOutput;
struct ReadingState;

// What the reading of one file keeps from one statement to the next.
struct FreeFormReading {
  std::int32_t linesRead = 0;
  bool holdsRest = false;  // the line read last goes on after a ";"
  std::string_view rest;   // that rest, in the line layer's buffer (valid until the next read)
  bool holdsLine = false;  // a line read (and counted) ahead is still to be looked at
  std::string_view heldLine;
  bool heldContinues = false;  // it goes on a plain statement being passed over
  bool atEnd = false;          // the file holds no more lines
  // Of the statement handed over: how many name characters (letters, digits, "_") its text
  // begins with, at most 16; counted as its first piece is copied, so that recognition need
  // not count them again.
  std::size_t firstWordLength = 0;
  // Plain statements (free_form_plain.h) are read to their end but not handed over: set by a
  // reader that finds nothing in them, for the statements that follow.
  bool passOverPlain = false;
  // With -F, the FUNCTION names' search: a plain statement is passed over only when it is one
  // line that holds none of them in front of a "(".
  const FunctionSearch* functionSearch = nullptr;
  // Of the statement handed over: it is plain, kept only for the references it may hold.
  bool referencesOnly = false;
};

// The code marks and the non-blanks of the read buffer, a 64-bit mask per 64-byte block (one
// more block of zeros at the end), found once per buffer fill: a line, most often shorter than
// a block, takes its masks from them by two shifts instead of a pass of its own.
struct BufferMasks {
  std::uint64_t fill = 0;  // the line reader's fill they are of; 0: none
  std::vector<std::uint64_t> marks, text;
};

// Assembles the next statement of the open free-form file into scan.reading.statement; false
// when the file holds no more. scan.reading.freeForm is empty at the start of the file.
bool nextFreeFormStatement(ReadingState& r, LineOutput& console);

}  // namespace callmap
