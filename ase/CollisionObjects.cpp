/*
 * Writes each collision mesh as a geometry object of its own, from the node opening through
 * vertices, faces and normals to the closing brace. The name as read from the host decides which
 * meshes qualify.
 */
#include "GeometryLines.h"
#include "Sections.h"

namespace ase {

void WriteCollisionObject(LineWriter& out, MeshHandle mesh, const char* name) {
  WriteObjectOpening(out, name);
  const int vertexCount = msMesh_GetVertexCount(mesh);
  const int triangleCount = msMesh_GetTriangleCount(mesh);
  WriteMeshCounts(out, vertexCount, triangleCount);

  out.Format<"\t\t*MESH_VERTEX_LIST {\n">();
  for (int j = 0; j < msMesh_GetVertexCount(mesh); ++j) {
    float position[3] = {};
    msVertex_GetVertex(msMesh_GetVertexAt(mesh, j), position);
    WriteVertexLine(out, j, position);
  }
  out.Format<"\t\t}\n">();

  // No smoothing group and no material on a collision shape.
  out.Format<"\t\t*MESH_FACE_LIST {\n">();
  for (int t = 0; t < msMesh_GetTriangleCount(mesh); ++t) {
    unsigned short corners[3] = {};
    msTriangle_GetVertexIndices(msMesh_GetTriangleAt(mesh, t), corners);
    WriteFaceLine(out, t, corners[0], corners[1], corners[2], 0, 0);
  }
  out.Format<"\t\t}\n">();

  out.Format<"\t\t*MESH_NUMTVERTEX 0\n">();
  out.Format<"\t\t*MESH_NUMCVERTEX 0\n">();
  out.Format<"\t\t*MESH_NORMALS {\n">();
  VertexNormalLines recent;
  // Both bases are 0 because this object has its own lists: corner 5 is written as 5, where the
  // merged object would add its vertex base.
  WriteMeshNormals(out, mesh, 0, 0, recent);
  out.Format<"\t\t}\n">();
  WriteObjectProperties(out);
  out.Format<"}\n">();
}

void WriteCollisionObjects(LineWriter& out, ModelHandle model, bool collisionMeshSeen) {
  // The flag comes from the counting pass in WriteMergedObject, so that must run first.
  if (!collisionMeshSeen) return;
  char name[MS_MAX_NAME];
  for (int i = 0; i < msModel_GetMeshCount(model); ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    ReadMeshName(mesh, name);
    if (IsCollisionMeshName(name)) WriteCollisionObject(out, mesh, name);
  }
}

}  // namespace ase
