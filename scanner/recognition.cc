#include "scanner/recognition.h"

#include "scanner/free_form_recognition.h"
#include "scanner/scan.h"
#include "scanner/source_form.h"
#include "scanner/statement_scan.h"

namespace callmap {

void examineFixedFormStatement(const Scan& scan) {
  const std::string_view text = std::string_view(scan.reading.statement).substr(kTextStart);
  // Nothing inside an interface block declares or calls; the routine holding it goes on after.
  if (withinInterfaceBlock(text, scan.recognition.interfaceDepth)) return;
  // The declaration tests see the statement without its declaration prefixes.
  if (recognizeDeclaration(scan)) return;
  if (const std::string_view name = entryName(text); !name.empty()) {
    declareEntry(scan, name);
    return;
  }
  recognizeReferences(scan);
}

void examineColumnsOnlyStatement(const Scan& scan) {
  const ReadingState& reading = scan.reading;
  // One pass over the statement finds what both steps look for.
  const std::string& statement = reading.statement;
  const StatementMarks marks = markStatement(statement, functionSearchOf(scan));
  // Most statements hold none of the words: neither step has anything to do then.
  if (marks.foundNothing() && !mayBeginRoutineDeclaration(statement)) {
    return;
  }
  if (recognizeDeclaration(scan, marks)) return;
  recognizeReferences(scan, marks);
}

void examineStatement(const Scan& scan) {
  switch (scan.reading.form) {
    case SourceForm::kColumnsOnly:
      examineColumnsOnlyStatement(scan);
      return;
    case SourceForm::kFixed:
      examineFixedFormStatement(scan);
      return;
    case SourceForm::kFree:
      examineFreeFormStatement(scan);
      return;
  }
}

}  // namespace callmap
