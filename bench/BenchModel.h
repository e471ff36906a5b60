// The model that the benchmark exports: wavy grid surfaces as render meshes,
// a box, a sphere and a hull as collision meshes, bones on some vertices, a
// few materials. Built straight into the in-memory host model.
#ifndef BENCH_BENCH_MODEL_H
#define BENCH_BENCH_MODEL_H

#include "MemModel.h"

namespace bench {

struct BenchModelShape {
  int renderMeshes;
  // Vertex grid of each render mesh; (columns - 1) * (rows - 1) * 2
  // triangles each. Columns * rows must stay within 65536 vertices.
  int gridColumns;
  int gridRows;
};

// 50,000 triangles and 25,351 vertices per render mesh.
constexpr int kGridColumns = 251;
constexpr int kGridRows = 101;

// The standard shape for about `triangles` render triangles.
constexpr BenchModelShape ShapeForTriangles(int triangles) {
  const int perMesh = (kGridColumns - 1) * (kGridRows - 1) * 2;
  const int meshes = (triangles + perMesh - 1) / perMesh;
  return BenchModelShape{meshes > 0 ? meshes : 1, kGridColumns, kGridRows};
}

// A new model (release it with msModel_Destroy or delete).
msModel* BuildBenchModel(const BenchModelShape& shape);

// Triangles and vertices of every mesh of the model, collision meshes
// included.
long CountTriangles(const msModel& model);
long CountVertices(const msModel& model);

}  // namespace bench

#endif  // BENCH_BENCH_MODEL_H
