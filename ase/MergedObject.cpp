#include "GeometryLines.h"
#include "Sections.h"

namespace ase {

void WriteMergedObject(LineWriter& out, ModelHandle model, bool& collisionMeshSeen) {
  // The object is named after the first render mesh: a collision name on it
  // would make the engine take all render geometry for a collision hull.
  // Only a model without render meshes keeps the name of mesh 0.
  char nodeName[MS_MAX_NAME];
  ReadMeshName(msModel_GetMeshAt(model, 0), nodeName);

  // Counting pass, which also finds that name.
  bool renderMeshSeen = false;
  const RenderTotals totals = ForEachRenderMesh(
      model, WalkCounts::kVerticesAndFaces,
      [&](const RenderMesh& at) {
        if (renderMeshSeen) return;
        renderMeshSeen = true;
        for (int c = 0; c < MS_MAX_NAME; ++c) nodeName[c] = at.name[c];
      },
      &collisionMeshSeen);
  const int renderVertexTotal = totals.vertices;
  const int renderFaceTotal = totals.faces;

  WriteObjectOpening(out, nodeName);
  WriteMeshCounts(out, renderVertexTotal, renderFaceTotal);

  // Vertex list, positions as (-x, z, y).
  out.Format<"\t\t*MESH_VERTEX_LIST {\n">();
  ForEachRenderMesh(model, WalkCounts::kVertices, [&](const RenderMesh& at) {
    for (int j = 0; j < msMesh_GetVertexCount(at.mesh); ++j) {
      float position[3] = {};
      msVertex_GetVertex(msMesh_GetVertexAt(at.mesh, j), position);
      WriteVertexLine(out, at.vertexBase + j, position);
    }
  });
  out.Format<"\t\t}\n">();

  // Face list, corners renumbered onto the merged vertex list.
  out.Format<"\t\t*MESH_FACE_LIST {\n">();
  ForEachRenderMesh(model, WalkCounts::kVerticesAndFaces, [&](const RenderMesh& at) {
    const int materialIndex = msMesh_GetMaterialIndex(at.mesh);
    for (int t = 0; t < msMesh_GetTriangleCount(at.mesh); ++t) {
      TriangleHandle triangle = msMesh_GetTriangleAt(at.mesh, t);
      unsigned short corners[3] = {};
      msTriangle_GetVertexIndices(triangle, corners);
      const unsigned char smoothingGroup = msTriangle_GetSmoothingGroup(triangle);
      WriteFaceLine(out, at.faceBase + t, corners[0] + at.vertexBase, corners[1] + at.vertexBase,
                    corners[2] + at.vertexBase, int{smoothingGroup}, materialIndex);
    }
  });
  out.Format<"\t\t}\n">();

  WriteTextureChannel(out, model, renderVertexTotal, renderFaceTotal);
  WriteColourChannel(out, model, renderVertexTotal, renderFaceTotal);
  WriteNormals(out, model);

  WriteObjectProperties(out);
  out.Format<"\t*MATERIAL_REF 0\n">();
  out.Format<"}\n">();
}

}  // namespace ase
