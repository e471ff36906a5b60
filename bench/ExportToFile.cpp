/*
 * Drives the export core straight into an output file, counting allocations over that file's whole
 * lifetime, destructor included.
 */
#include "ExportToFile.h"

#include <cstdio>

#include "AllocationCounter.h"
#include "AseExport.h"
#include "OutputFile.h"

namespace bench {

ExportResult ExportToFile(ModelHandle model, const char* path) {
  ExportResult result;
  char reason[160] = "";
  bench_StartCountingAllocations();
  {
    ase::OutputFile file;
    // Short-circuiting means Commit runs only after a kWritten outcome.
    result.written = file.Open(path) &&
                     ase::ExportModel(model, file).outcome == ase::ExportOutcome::kWritten &&
                     file.Commit();
    // Uses a stack buffer, cutting at 159 characters, because filling a std::string here could add
    // to the count.
    std::snprintf(reason, sizeof reason, "%s", file.Reason());
  }
  result.allocations = bench_StopCountingAllocations();
  if (!result.written) result.reason = reason;
  return result;
}

}  // namespace bench
