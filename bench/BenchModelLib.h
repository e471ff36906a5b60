// The calls that the benchmark's msModelLib.dll has besides the host's.
#ifndef BENCH_BENCH_MODEL_LIB_H
#define BENCH_BENCH_MODEL_LIB_H

#include "msModelLib.h"

extern "C" {

// A new benchmark model of the given shape (see BenchModelShape); null when
// no memory can be had. Released with msModel_Destroy.
ModelHandle msBench_BuildModel(int renderMeshes, int gridColumns, int gridRows);

// A new copy of `model`, or null.
ModelHandle msBench_CopyModel(ModelHandle model);

}  // extern "C"

#endif  // BENCH_BENCH_MODEL_LIB_H
