// The benchmark's build of msModelLib.dll for Windows: the in-memory host
// model library, which counts nothing, and two calls of its own through which
// the Windows benchmark makes its models.
#include "BenchModelLib.h"

#include "BenchModel.h"

extern "C" {

ModelHandle msBench_BuildModel(int renderMeshes, int gridColumns, int gridRows) {
  try {
    return bench::BuildBenchModel(bench::BenchModelShape{renderMeshes, gridColumns, gridRows});
  } catch (...) {
    return nullptr;
  }
}

ModelHandle msBench_CopyModel(ModelHandle model) {
  try {
    return model != nullptr ? new msModel(*model) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
