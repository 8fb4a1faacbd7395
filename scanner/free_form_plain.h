// Plain free-form statements: those whose first words show that the scanning pass without -F
// finds nothing in them, outside interface blocks and derived-type definitions. Most statements
// are plain (assignments, DO, ELSE, END IF, I/O, a block IF), and the reader passes over them
// without copying them into capitals or handing them to recognition.
//
// A statement is not plain when its first word may open or close a scope, declare a routine, a
// type, a USE, PUBLIC, PRIVATE or EXTERNAL, begin a CALL (CALL, or IF with "CA" in its line),
// or when a ":" follows it (a construct name). The words are judged on the statement's first
// piece, the code of its first line; where a word or what follows it runs past that piece, the
// statement is not plain.
#pragma once

#include <cstddef>
#include <string_view>

namespace callmap {

// `piece` is the first piece of a statement as read, from its first character to one past its
// last non-blank (a closing "&" left out), with at least 16 readable bytes after its start;
// `wordLength` is how many name characters it begins with, at most 16; `goesOn` tells that the
// statement is continued on the next line.
bool isPlainFreeFormStatement(std::string_view piece, std::size_t wordLength, bool goesOn);

}  // namespace callmap
