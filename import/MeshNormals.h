// Vertex normals under a node's transform, and the repair of those that are
// not finite numbers.
#ifndef IMPORT_MESH_NORMALS_H
#define IMPORT_MESH_NORMALS_H

#include <assimp/types.h>

#include <vector>

#include "MemModel.h"

namespace sceneimport {

// Normals follow a transform through its inverse transpose. The cofactor
// matrix of the upper 3x3 is that times the determinant; with the
// determinant's sign it points the same way, and it stays finite for a
// transform that flattens the mesh. Sets `determinant` to the upper 3x3's.
aiMatrix3x3 NormalTransform(const aiMatrix4x4& m, float& determinant);

// The unit normal of `normal` under `m`, worked out in double precision:
// for a transform that scales so much that the single-precision cofactors
// overflow. Zero when there is no direction to give.
aiVector3D NormalInDouble(const aiMatrix4x4& m, const aiVector3D& normal);

// Gives each vertex marked in `broken` (one entry per vertex) the smoothed
// normal of the faces around it: the sum of the normals of the triangles
// with a corner at its position, each weighted by its area, made unit
// length. A vertex whose faces have no area gets a zero normal.
void SmoothNormalsOf(msMesh& mesh, const std::vector<bool>& broken);

// Whether `mesh`'s normals say no more than its faces do: every corner's
// normal is either without a direction (a mesh without normals has zeros)
// or within a degree of its triangle's own normal, as the winding of its
// corners gives it. Triangles too thin for their normal to be worked out
// that closely from single-precision positions are not asked.
bool HasOnlyFaceNormals(const msMesh& mesh);

}  // namespace sceneimport

#endif  // IMPORT_MESH_NORMALS_H
