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
  for (int t = 0; t < msMesh_GetTriangleCount(mesh); ++t) {
    unsigned short corners[3] = {};
    msTriangle_GetVertexIndices(msMesh_GetTriangleAt(mesh, t), corners);
    float positions[3][3] = {};
    for (int c = 0; c < 3; ++c)
      msVertex_GetVertex(msMesh_GetVertexAt(mesh, corners[c]), positions[c]);
    // Face and vertex normals stay in the host's own axes (x, y, z) while the
    // positions are written turned to (-x, z, y). That is deliberate: it is
    // the file the engine's importer is made for. Do not turn them to match.
    const FaceNormal n = ComputeFaceNormal(positions[0], positions[1], positions[2]);
    out.Format<"\t\t\t*MESH_FACENORMAL %d\t%f\t%f\t%f\n">(faceBase + t, n.x, n.y, n.z);
    for (int c = 0; c < 3; ++c) {
      float normal[3] = {};
      msMesh_GetVertexNormalAt(mesh, corners[c], normal);
      out.FormatRecalled<"\t\t\t\t*MESH_VERTEXNORMAL %d\t%f\t%f\t%f\n">(
          recent, vertexBase + corners[c], double{normal[0]}, double{normal[1]}, double{normal[2]});
    }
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
