#include "ExportToFile.h"

#include "AllocationCounter.h"
#include "AseExport.h"
#include "OutputFile.h"

namespace bench {

ExportResult ExportToFile(ModelHandle model, const char* path) {
  ExportResult result;
  bench_StartCountingAllocations();
  {
    ase::OutputFile file;
    result.written = file.Open(path) &&
                     ase::ExportModel(model, file).outcome == ase::ExportOutcome::kWritten &&
                     file.Commit();
  }
  result.allocations = bench_StopCountingAllocations();
  return result;
}

}  // namespace bench
