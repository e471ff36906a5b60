// An independent reader of exported ASE text that checks its structure, for
// the fuzzers and the hardening tests: every line is one of the known line
// shapes at the indentation of its block, no text holds a byte that readers
// take for structure (a control byte or a double quotation mark, or a brace
// in the unquoted scene file name), braces balance, each count line
// equals the number of numbered entries that follow it, and face corners name
// vertices that were written.
#ifndef HARNESS_ASE_STRUCTURE_H
#define HARNESS_ASE_STRUCTURE_H

#include <string>

namespace hardening {

struct AseCheckOptions {
  // Off for a model whose host reports negative counts: the count lines then
  // show the host's numbers and the lists hold what the loops ran over.
  bool countsMatchEntries = true;
  // Off for a model with corner indices at or past its vertex counts.
  bool cornersNameVertices = true;
};

// Returns "" when `text` is well formed, otherwise the first fault found,
// as "line N: what is wrong".
std::string CheckAseStructure(const std::string& text, const AseCheckOptions& options = {});

}  // namespace hardening

#endif  // HARNESS_ASE_STRUCTURE_H
