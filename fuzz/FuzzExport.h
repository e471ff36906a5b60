// What the fuzzers share: exporting a model into memory through the export
// core, and failing loudly when the checker finds a fault.
#ifndef FUZZ_FUZZ_EXPORT_H
#define FUZZ_FUZZ_EXPORT_H

#include "AseStructure.h"
#include "msModelLib.h"

namespace fuzzing {

// Exports `model` and aborts with the fault and the text (so that libFuzzer
// keeps the input) unless the export wrote a file that the checker accepts,
// or nothing at all for a model without meshes.
void RequireWellFormedExport(ModelHandle model, const hardening::AseCheckOptions& options);

}  // namespace fuzzing

#endif  // FUZZ_FUZZ_EXPORT_H
