// The forms a source file is read by, and the columns of the fixed forms.
//
// Every file is read by one set of rules, chosen per file:
//   columns only  the rules when no option says otherwise, which look at a line's columns
//                 alone: "C" or "c" in column 1 marks a comment line; any character but a
//                 blank in column 6 a continuation line; text in columns 7 to 72
//   fixed         the standard fixed-form rules of --fixed-form (scanner/fixed_form.h)
//   free          the free-form rules (scanner/free_form_reader.h, free_form_recognition.h),
//                 for every file whose extension is f90, f95, f03, f08 or f18 in any letter
//                 case, whatever the command line says
// Columns count from 1.
#pragma once

#include <cstddef>
#include <string_view>

namespace callmap {

enum class SourceForm { kColumnsOnly, kFixed, kFree };

// The columns of a fixed-form line: a label in 1 to 5, the continuation mark in 6, the text
// in 7 to 72; columns 73 to 80 lie outside the statement and the line layer keeps 80.
constexpr std::size_t kContinuationColumn = 6;
constexpr std::size_t kTextColumn = 7;
constexpr std::size_t kLastTextColumn = 72;
constexpr std::size_t kSourceLineWidth = 80;

// A FUNCTION head counts only when its keyword begins by this column.
constexpr std::size_t kLastFunctionKeywordColumn = 24;

// The comment test of the columns-only rules, on the character in column 1.
inline bool isColumnOneComment(char column1) {
  return column1 == 'C' || column1 == 'c';
}

// The form a listed file is read by; `fixedForm`: --fixed-form is given.
SourceForm sourceFormOf(bool fixedForm, std::string_view fileName);

}  // namespace callmap
