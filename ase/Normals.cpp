#include <cmath>

#include "Sections.h"

namespace ase {

FaceNormal ComputeFaceNormal(const float p0[3], const float p1[3], const float p2[3]) {
  const double ax = double{p1[0]} - double{p0[0]};
  const double ay = double{p1[1]} - double{p0[1]};
  const double az = double{p1[2]} - double{p0[2]};
  // The second edge runs from corner 1 to corner 2.
  const double bx = double{p2[0]} - double{p1[0]};
  const double by = double{p2[1]} - double{p1[1]};
  const double bz = double{p2[2]} - double{p1[2]};
  const double nx = ay * bz - az * by;
  const double ny = az * bx - ax * bz;
  const double nz = ax * by - ay * bx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  const FaceNormal normal{nx / length, ny / length, nz / length};
  // A zero length would give 0/0: importers read "nan" as garbage.
  if (length == 0.0 || !std::isfinite(normal.x) || !std::isfinite(normal.y) ||
      !std::isfinite(normal.z)) {
    return FaceNormal{0.0, 0.0, 0.0};
  }
  return normal;
}

void WriteMeshNormals(LineWriter& out, MeshHandle mesh, int vertexBase, int faceBase,
                      VertexNormalLines& recent) {
  // The triangles go in blocks: the host reads of a block first, triangle by
  // triangle in the order they always had, then the block's face normals,
  // then its lines. The normals of a block do not wait on each other, so
  // their square roots and divisions overlap.
  constexpr int kBlock = 16;
  struct Corners {
    unsigned short index[3];
    float position[3][3];
    float normal[3][3];
  };
  Corners block[kBlock];
  FaceNormal faceNormals[kBlock];
  int t = 0;
  bool more = t < msMesh_GetTriangleCount(mesh);
  while (more) {
    int n = 0;
    do {
      Corners& at = block[n] = Corners{};
      msTriangle_GetVertexIndices(msMesh_GetTriangleAt(mesh, t + n), at.index);
      for (int c = 0; c < 3; ++c)
        msVertex_GetVertex(msMesh_GetVertexAt(mesh, at.index[c]), at.position[c]);
      for (int c = 0; c < 3; ++c) msMesh_GetVertexNormalAt(mesh, at.index[c], at.normal[c]);
      ++n;
      more = t + n < msMesh_GetTriangleCount(mesh);
    } while (more && n < kBlock);
    for (int k = 0; k < n; ++k) {
      faceNormals[k] =
          ComputeFaceNormal(block[k].position[0], block[k].position[1], block[k].position[2]);
    }
    // Face and vertex normals stay in the host's own axes (x, y, z) while the
    // positions are written turned to (-x, z, y). That is deliberate: it is
    // the file the engine's importer is made for. Do not turn them to match.
    for (int k = 0; k < n; ++k) {
      const FaceNormal& f = faceNormals[k];
      out.Format<"\t\t\t*MESH_FACENORMAL %d\t%f\t%f\t%f\n">(faceBase + t + k, f.x, f.y, f.z);
      for (int c = 0; c < 3; ++c) {
        const float* normal = block[k].normal[c];
        out.FormatRecalled<"\t\t\t\t*MESH_VERTEXNORMAL %d\t%f\t%f\t%f\n">(
            recent, vertexBase + block[k].index[c], double{normal[0]}, double{normal[1]},
            double{normal[2]});
      }
    }
    t += n;
  }
}

void WriteNormals(LineWriter& out, ModelHandle model) {
  out.Format<"\t\t*MESH_NORMALS {\n">();
  VertexNormalLines recent;
  ForEachRenderMesh(model, WalkCounts::kVerticesAndFaces, [&](const RenderMesh& at) {
    WriteMeshNormals(out, at.mesh, at.vertexBase, at.faceBase, recent);
  });
  out.Format<"\t\t}\n">();
}

}  // namespace ase
