// The library's meshes, each as placed by its node, as host meshes.
#ifndef IMPORT_MESH_CONVERSION_H
#define IMPORT_MESH_CONVERSION_H

#include <assimp/scene.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "MemModel.h"
#include "MeshPieces.h"
#include "SceneImport.h"
#include "UpAxis.h"
#include "VertexJoin.h"

namespace sceneimport {

// One placement of a mesh in the scene: the library's mesh, where its node
// puts it, and the node.
struct MeshInstance {
  const aiMesh* mesh;
  aiMatrix4x4 transform;
  const aiNode* node;
};

// Every mesh of every node, depth first in the file's order of nodes, with
// the transform from the mesh's own space into the scene's. A mesh that
// several nodes use appears once for each. Walks with a stack of its own,
// so a deep hierarchy cannot exhaust the call stack.
std::vector<MeshInstance> CollectInstances(const aiScene& scene);

// Whether the (post-processed) mesh holds triangles to convert.
bool HasTriangles(const aiMesh& mesh);

// Bone numbers across the whole scene: one per distinct bone name.
using BoneNumbers = std::unordered_map<std::string, int>;

// A library mesh made ready for the host once, for every node that places
// it: its vertices joined and its triangles cut into pieces of host meshes.
struct PreparedMesh {
  // The corners are numbered within their pieces (see CutIntoPieces).
  JoinedMesh joined;
  std::vector<MeshPiece> pieces;
  // For each library vertex, the bone that weighs most on it (the lower bone
  // number where two weigh the same), -1 where none does; empty when the
  // mesh has no bones.
  std::vector<int> boneOf;
};

// Numbers the bones of `mesh` in `boneNumbers` (across the scene, in the
// order they are first met), picks each vertex's bone, joins the vertices
// and cuts the triangles into pieces. `mesh` is only read.
PreparedMesh PrepareMesh(const aiMesh& mesh, BoneNumbers& boneNumbers);

// Converts one mesh instance, prepared as `prepared` from `instance.mesh`,
// into host meshes appended to `meshes`, one per piece, turned upright by
// `turn`: each with its name (the node's, or the mesh's own where the node
// has none; cut on a character boundary to fit the host's buffer), its
// material (`hostMaterialOf` maps the scene's material numbers to the
// host's, -1 for none), its vertices placed by the node, each with its bone,
// and its triangles. Returns "" or, when a vertex position is not a finite
// number once placed, the one line that says which (the vertex numbered
// within its host mesh). What was cut, dropped or replaced is counted in
// `notes`.
std::string ConvertInstance(const MeshInstance& instance, const PreparedMesh& prepared,
                            const std::vector<int>& hostMaterialOf, const UprightTurn& turn,
                            std::vector<msMesh>& meshes, ImportNotes& notes);

}  // namespace sceneimport

#endif  // IMPORT_MESH_CONVERSION_H
