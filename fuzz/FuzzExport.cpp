/*
 * Exports a model into a string and judges the outcome first, the text second. Either failure
 * prints its reason to stderr and aborts.
 */
#include "FuzzExport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryExport.h"

namespace fuzzing {

void RequireWellFormedExport(ModelHandle model, const hardening::AseCheckOptions& options) {
  std::string text;
  const ase::ExportOutcome outcome = testing_support::ExportToText(model, text).outcome;
  // No meshes is accepted only with empty text; if anything was written, it falls through to the
  // abort below.
  if (outcome == ase::ExportOutcome::kNoMeshes && text.empty()) return;
  if (outcome != ase::ExportOutcome::kWritten) {
    std::fprintf(stderr, "the export gave outcome %d on a sink that never fails\n",
                 static_cast<int>(outcome));
    std::abort();
  }
  const std::string fault = hardening::CheckAseStructure(text, options);
  if (fault.empty()) return;
  std::fprintf(stderr, "malformed export: %s\n----\n%s----\n", fault.c_str(), text.c_str());
  std::abort();
}

}  // namespace fuzzing
