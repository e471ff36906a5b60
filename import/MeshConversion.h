// The library's meshes, each as placed by its node, as host meshes.
#ifndef IMPORT_MESH_CONVERSION_H
#define IMPORT_MESH_CONVERSION_H

#include <assimp/scene.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "MemModel.h"
#include "SceneImport.h"
#include "UpAxis.h"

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

// Converts one mesh instance into a host mesh `to`, turned upright by
// `turn`: its name (the node's, or the mesh's own where the node has none;
// cut on a character boundary to fit the host's buffer), its material (`hostMaterialOf` maps the
// scene's material numbers to the host's, -1 for none), its vertices placed by the node, each with
// the bone that weighs most on it (numbered in `boneNumbers` across the scene), and its triangles.
// Returns "" or, when a vertex position is not a finite number once placed, the one line that says
// which. What was cut, dropped or replaced is counted in `notes`.
std::string ConvertInstance(const MeshInstance& instance, const std::vector<int>& hostMaterialOf,
                            const UprightTurn& turn, BoneNumbers& boneNumbers, msMesh& to,
                            ImportNotes& notes);

}  // namespace sceneimport

#endif  // IMPORT_MESH_CONVERSION_H
