// What the fuzzers share: exporting a model into memory, the way the export
// run writes a file, and failing loudly when the checker finds a fault.
#ifndef FUZZ_FUZZ_EXPORT_H
#define FUZZ_FUZZ_EXPORT_H

#include <string>

#include "AseStructure.h"
#include "msModelLib.h"

namespace fuzzing {

// The file that the export run would write for `model` (which has meshes),
// section by section, into a string.
std::string ExportToText(ModelHandle model);

// Aborts with the fault and the text when the checker rejects `text`, so that
// libFuzzer keeps the input.
void RequireWellFormed(const std::string& text, const hardening::AseCheckOptions& options);

}  // namespace fuzzing

#endif  // FUZZ_FUZZ_EXPORT_H
