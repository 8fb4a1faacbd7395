// Statement recognition: each finished statement is first tested for a declaration (PROGRAM,
// SUBROUTINE, FUNCTION); a statement that declares nothing is searched for a CALL and, with
// -F, for references to the known FUNCTIONs. Recognition is textual: no other statement has a
// meaning here.
#pragma once

#include <string>
#include <string_view>

namespace callmap {

struct RunContext;

struct RecognitionState {
  // Set by a refused duplicate declaration, cleared by a stored one: while set, statements
  // contribute no calls and no function references.
  bool skipCalls = false;
  std::string unprefixed;  // --fixed-form: the statement without its declaration prefixes
};

// The hand-over: examines the finished statement in ctx.reading.
void examineStatement(RunContext& ctx);

// Declaration recognition. True when the statement is a declaration, stored or refused.
bool recognizeDeclaration(RunContext& ctx);

// Call and function-reference recognition, for a statement that declares nothing.
void recognizeReferences(RunContext& ctx);

}  // namespace callmap
