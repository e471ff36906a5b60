// Exports into memory, for the tests and the fuzzers: a sink that keeps
// every byte written, and an export through the core into a string.
#ifndef HARNESS_MEMORY_EXPORT_H
#define HARNESS_MEMORY_EXPORT_H

#include <cstddef>
#include <string>

#include "AseExport.h"

namespace testing_support {

// A sink that keeps every byte written, in `text`.
class StringSink final : public ase::OutputSink {
 public:
  bool Write(const char* data, size_t size) override {
    text.append(data, size);
    return true;
  }
  std::string text;
};

// Exports `model` through the export core into `text`, which then holds
// every byte written. The model stays the caller's.
ase::ExportReport ExportToText(ModelHandle model, std::string& text);

}  // namespace testing_support

#endif  // HARNESS_MEMORY_EXPORT_H
