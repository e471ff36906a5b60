// An export run of the Linux core to a chosen file, with the heap
// allocations made inside it counted.
#ifndef BENCH_EXPORT_TO_FILE_H
#define BENCH_EXPORT_TO_FILE_H

#include <string>

#include "msModelLib.h"

namespace bench {

struct ExportResult {
  bool written = false;
  long allocations = 0;  // heap allocations made while the file was written
  std::string reason;    // the system's reason when not written, if it gave one
};

// Exports `model` to `path` through the export core and an OutputFile, as
// the command does. The model stays the caller's.
ExportResult ExportToFile(ModelHandle model, const char* path);

}  // namespace bench

#endif  // BENCH_EXPORT_TO_FILE_H
