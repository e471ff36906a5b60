/*
 * Writes the texture and colour lists of the one mesh that the render meshes are merged into. A
 * full channel gives a count, a line per vertex, a second count and a line per triangle, in that
 * order. Both channels number their entries like the merged vertices, so one helper writes the
 * face lines for either, differing only in the format string.
 */
#include "Sections.h"

namespace ase {
namespace {

// Writes one face line per render-mesh triangle: face number, then the three
// corners renumbered onto the merged vertex list. F takes four ints.
template <FormatString F>
void WriteCornerFaces(LineWriter& out, ModelHandle model) {
  ForEachRenderMesh(model, WalkCounts::kVerticesAndFaces, [&](const RenderMesh& at) {
    for (int t = 0; t < msMesh_GetTriangleCount(at.mesh); ++t) {
      unsigned short corners[3] = {};
      msTriangle_GetVertexIndices(msMesh_GetTriangleAt(at.mesh, t), corners);
      // The corners count from the mesh's own first vertex: corner 5 of a mesh with vertexBase 100
      // is written as 105. The sum is an int, so merged numbers may pass 65535 though the corners
      // are unsigned short.
      out.Format<F>(at.faceBase + t, corners[0] + at.vertexBase, corners[1] + at.vertexBase,
                    corners[2] + at.vertexBase);
    }
  });
}

}  // namespace

void WriteTextureChannel(LineWriter& out, ModelHandle model, int renderVertexTotal,
                         int renderFaceTotal) {
  // The count is written before the walk, so the caller's total must equal the number of vertices
  // the walk visits.
  out.Format<"\t\t*MESH_NUMTVERTEX %d\n">(renderVertexTotal);
  out.Format<"\t\t*MESH_TVERTLIST {\n">();
  ForEachRenderMesh(model, WalkCounts::kVertices, [&](const RenderMesh& at) {
    for (int j = 0; j < msMesh_GetVertexCount(at.mesh); ++j) {
      float texCoords[2] = {};
      msVertex_GetTexCoords(msMesh_GetVertexAt(at.mesh, j), texCoords);
      // 1 - v in double precision, not rounded back to single.
      out.Format<"\t\t\t*MESH_TVERT %d\t%f\t%f\t0.0000\n">(at.vertexBase + j, double{texCoords[0]},
                                                           1.0 - double{texCoords[1]});
    }
  });
  out.Format<"\t\t}\n">();

  out.Format<"\t\t*MESH_NUMTVFACES %d\n">(renderFaceTotal);
  out.Format<"\t\t*MESH_TFACELIST {\n">();
  WriteCornerFaces<"\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n">(out, model);
  out.Format<"\t\t}\n">();
}

void WriteColourChannel(LineWriter& out, ModelHandle model, int renderVertexTotal,
                        int renderFaceTotal) {
  // Without bones the channel ends after a zero count: no lists and no face count follow.
  if (msModel_GetBoneCount(model) <= 0) {
    out.Format<"\t\t*MESH_NUMCVERTEX 0\n">();
    return;
  }
  out.Format<"\t\t*MESH_NUMCVERTEX %d\n">(renderVertexTotal);
  out.Format<"\t\t*MESH_CVERTLIST {\n">();
  ForEachRenderMesh(model, WalkCounts::kVertices, [&](const RenderMesh& at) {
    for (int j = 0; j < msMesh_GetVertexCount(at.mesh); ++j) {
      // White for a vertex with a bone, black for any negative bone index.
      if (msVertex_GetBoneIndex(msMesh_GetVertexAt(at.mesh, j)) >= 0) {
        out.Format<"\t\t\t*MESH_VERTCOL %d\t1.0000\t1.0000\t1.0000\n">(at.vertexBase + j);
      } else {
        out.Format<"\t\t\t*MESH_VERTCOL %d\t0.0000\t0.0000\t0.0000\n">(at.vertexBase + j);
      }
    }
  });
  out.Format<"\t\t}\n">();

  out.Format<"\t\t*MESH_NUMCVFACES %d\n">(renderFaceTotal);
  out.Format<"\t\t*MESH_CFACELIST {\n">();
  WriteCornerFaces<"\t\t\t*MESH_CFACE %d\t%d\t%d\t%d\n">(out, model);
  out.Format<"\t\t}\n">();
}

}  // namespace ase
