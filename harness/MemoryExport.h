// Exports into memory, for the tests and the fuzzers: an export through
// the core into a string (the sink is the core's ase::StringSink).
#ifndef HARNESS_MEMORY_EXPORT_H
#define HARNESS_MEMORY_EXPORT_H

#include <cstddef>
#include <string>

#include "AseExport.h"
#include "StringSink.h"

namespace testing_support {

// Exports `model` through the export core into `text`, which then holds
// every byte written. The model stays the caller's.
ase::ExportReport ExportToText(ModelHandle model, std::string& text);

}  // namespace testing_support

#endif  // HARNESS_MEMORY_EXPORT_H
