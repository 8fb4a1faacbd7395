// Statement recognition: declarations first; a statement that declares nothing is searched
// for a CALL and, with -F, for references to the known FUNCTIONs.
#pragma once

namespace callmap {

struct RunContext;

struct RecognitionState {
  bool skipCalls = false;  // set by a refused duplicate declaration, cleared by a stored one
};

// The hand-over: examines the finished statement in ctx.reading.
void examineStatement(RunContext& ctx);

}  // namespace callmap
