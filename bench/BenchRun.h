// What the benchmark and its smoke test share: an export run to a chosen
// file with its allocations counted, and file comparison.
#ifndef BENCH_BENCH_RUN_H
#define BENCH_BENCH_RUN_H

#include <string>

#include "msModelLib.h"

namespace bench {

struct ExportResult {
  bool written = false;
  long allocations = 0;  // heap allocations made while the file was written
};

// Exports `model` to `path` through the export core and an OutputFile, as
// the command does. The model stays the caller's.
ExportResult ExportToFile(ModelHandle model, const char* path);

// Size of the file at `path` in bytes, or -1.
long long FileSize(const char* path);

// True when both files hold the same bytes; otherwise `difference` says
// where they first differ.
bool FilesIdentical(const char* a, const char* b, std::string& difference);

// True when the file at `path` holds exactly `bytes`.
bool FileHolds(const char* path, const std::string& bytes);

}  // namespace bench

#endif  // BENCH_BENCH_RUN_H
