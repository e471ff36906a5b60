// The section writers of the ASE file, in file order. Each reads the model
// afresh through the host library and streams its lines to `out`; nothing
// per vertex, triangle or material is kept.
#ifndef ASE_SECTIONS_H
#define ASE_SECTIONS_H

#include "CollisionName.h"
#include "LineWriter.h"
#include "MeshName.h"
#include "msModelLib.h"

namespace ase {

// "*3DSMAX_ASCIIEXPORT" line, comment and scene block.
void WriteFileHeader(LineWriter& out, ModelHandle model);

// The one outer material "Mat0" with a sub-material per host material.
void WriteMaterialList(LineWriter& out, ModelHandle model);

// The twenty opening lines of a geometry object: the node name (at most its
// first 31 chars, written in both node-name lines after the text rule of
// TextRule.h), an identity node transform, and the opening of its mesh
// block.
void WriteObjectOpening(LineWriter& out, const char* name);

// The geometry object into which every render mesh is merged. Sets
// `collisionMeshSeen` when the model has a collision mesh (never clears it).
void WriteMergedObject(LineWriter& out, ModelHandle model, bool& collisionMeshSeen);

// Texture vertices (u, 1 - v) and texture faces of the merged object.
void WriteTextureChannel(LineWriter& out, ModelHandle model, int renderVertexTotal,
                         int renderFaceTotal);

// Colour vertices and faces of the merged object for a model with bones
// (white: has a bone, black: none); otherwise the one zero-count line.
void WriteColourChannel(LineWriter& out, ModelHandle model, int renderVertexTotal,
                        int renderFaceTotal);

// The normals block of the merged object.
void WriteNormals(LineWriter& out, ModelHandle model);

// The vertex-normal lines written, kept by vertex number: each triangle
// around a vertex asks for its line again, mostly within a few hundred
// vertex numbers (the next row of a regular mesh). 53 KiB.
using VertexNormalLines = LineMemo<512, 64, int, double, double, double>;

// Per triangle of `mesh`: its face normal numbered faceBase + t and its three
// host vertex normals numbered vertexBase + corner index. `recent` is kept
// from one mesh to the next of the same list.
void WriteMeshNormals(LineWriter& out, MeshHandle mesh, int vertexBase, int faceBase,
                      VertexNormalLines& recent);

struct FaceNormal {
  double x, y, z;
};

// The unit normal (P1 - P0) x (P2 - P1) of a triangle, in double precision
// from the host's single-precision corners. A triangle without area, or one
// whose normal is not finite, gives (0, 0, 0) rather than not-a-number.
FaceNormal ComputeFaceNormal(const float p0[3], const float p1[3], const float p2[3]);

// One geometry object per collision mesh, in model order; nothing at all, and
// no host call, when `collisionMeshSeen` is clear.
void WriteCollisionObjects(LineWriter& out, ModelHandle model, bool collisionMeshSeen);

// The whole object of one collision mesh, numbered from 0 within the mesh.
void WriteCollisionObject(LineWriter& out, MeshHandle mesh, const char* name);

// One render mesh met by ForEachRenderMesh, and where it stands in the merged
// object: `vertexBase` and `faceBase` are the numbers of render-mesh vertices
// and triangles before it. `name` lives until the next mesh is met.
struct RenderMesh {
  MeshHandle mesh;
  const char* name;
  int vertexBase;
  int faceBase;
};

// What a walk adds up after each mesh: its vertices alone (the lists
// numbered by vertex), or its triangles as well.
enum class WalkCounts { kVertices, kVerticesAndFaces };

struct RenderTotals {
  int vertices;
  int faces;  // 0 for a walk of kVertices
};

// The walk over the render meshes that every list of the merged object makes:
// in model order, each mesh fetched, its name read and tested afresh. Per
// mesh the host calls are msModel_GetMeshCount (the loop's test),
// msModel_GetMeshAt and msMesh_GetName; for a render mesh then those of
// `visit(const RenderMesh&)`, then msMesh_GetVertexCount and, with
// kVerticesAndFaces, msMesh_GetTriangleCount. A collision mesh sets
// `*collisionMeshSeen` (when given) and is passed over. Returns the bases
// after the last mesh: the render totals.
template <typename Visit>
RenderTotals ForEachRenderMesh(ModelHandle model, WalkCounts counts, Visit&& visit,
                               bool* collisionMeshSeen = nullptr) {
  char name[MS_MAX_NAME];
  RenderMesh at{nullptr, name, 0, 0};
  for (int i = 0; i < msModel_GetMeshCount(model); ++i) {
    at.mesh = msModel_GetMeshAt(model, i);
    ReadMeshName(at.mesh, name);
    if (IsCollisionMeshName(name)) {
      if (collisionMeshSeen != nullptr) *collisionMeshSeen = true;
      continue;
    }
    visit(static_cast<const RenderMesh&>(at));
    at.vertexBase += msMesh_GetVertexCount(at.mesh);
    if (counts == WalkCounts::kVerticesAndFaces) at.faceBase += msMesh_GetTriangleCount(at.mesh);
  }
  return RenderTotals{at.vertexBase, at.faceBase};
}

}  // namespace ase

#endif  // ASE_SECTIONS_H
