/*
 * Trims an imported scene in place, freeing what it removes. DropUnusedParts empties the
 * animation, light and camera arrays, then compacts the mesh array while recording each mesh's new
 * number, and last walks the node tree to rewrite mesh numbers from that table. The release
 * functions free one mesh's arrays and null the pointers, so the mesh can still be destroyed
 * afterwards.
 */
#include "ScenePruning.h"

#include <climits>
#include <unordered_set>
#include <vector>

namespace sceneimport {
namespace {

// Both arguments are references, so the owner's own fields end as null and zero and its destructor
// frees nothing twice.
template <typename T>
void DeleteAll(T**& items, unsigned& count) {
  if (items != nullptr) {
    for (unsigned i = 0; i < count; ++i) delete items[i];
  }
  delete[] items;
  items = nullptr;
  count = 0;
}

// A mesh that can give no triangle: missing, without vertices, or whose
// faces are all points and lines.
bool HoldsNoTriangles(const aiMesh* mesh) {
  if (mesh == nullptr || mesh->mNumVertices == 0 || mesh->mVertices == nullptr) return true;
  if (mesh->mFaces == nullptr) return true;
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    if (mesh->mFaces[f].mNumIndices >= 3) return false;
  }
  return true;
}

}  // namespace

void CountDroppedFaces(const aiMesh& mesh, ImportNotes& notes) {
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    if (mesh.mFaces[f].mNumIndices == 1) ++notes.droppedPoints;
    if (mesh.mFaces[f].mNumIndices == 2) ++notes.droppedLines;
  }
}

void ReleaseFaces(aiMesh& mesh) {
  delete[] mesh.mFaces;
  mesh.mFaces = nullptr;
  mesh.mNumFaces = 0;
}

void ReleaseVertices(aiMesh& mesh) {
  for (aiVector3D** array : {&mesh.mVertices, &mesh.mNormals, &mesh.mTangents, &mesh.mBitangents}) {
    delete[] * array;
    *array = nullptr;
  }
  for (aiVector3D*& coords : mesh.mTextureCoords) {
    delete[] coords;
    coords = nullptr;
  }
  for (aiColor4D*& colours : mesh.mColors) {
    delete[] colours;
    colours = nullptr;
  }
  mesh.mNumVertices = 0;
}

void DropUnusedParts(aiScene& scene, ImportNotes& notes) {
  DeleteAll(scene.mAnimations, scene.mNumAnimations);
  DeleteAll(scene.mLights, scene.mNumLights);
  DeleteAll(scene.mCameras, scene.mNumCameras);

  const unsigned meshCount = scene.mMeshes != nullptr ? scene.mNumMeshes : 0;
  std::vector<unsigned> newIndex(meshCount);
  unsigned kept = 0;
  for (unsigned m = 0; m < meshCount; ++m) {
    aiMesh* mesh = scene.mMeshes[m];
    if (mesh != nullptr) DeleteAll(mesh->mAnimMeshes, mesh->mNumAnimMeshes);
    if (!HoldsNoTriangles(mesh)) {
      // kept never passes m, so no unread pointer is overwritten. With the middle of three meshes
      // dropped, newIndex becomes 0, UINT_MAX, 1.
      newIndex[m] = kept;
      scene.mMeshes[kept++] = mesh;
      continue;
    }
    newIndex[m] = UINT_MAX;
    if (mesh != nullptr && mesh->mNumVertices > 0 && mesh->mFaces != nullptr) {
      CountDroppedFaces(*mesh, notes);
    }
    if (mesh == nullptr || mesh->mNumFaces == 0 || mesh->mNumVertices == 0) ++notes.emptyMeshes;
    delete mesh;
  }
  // Slots from kept on may still hold freed pointers; the lowered count keeps them out of use.
  if (scene.mMeshes != nullptr) scene.mNumMeshes = kept;
  if (kept == meshCount) return;

  std::vector<aiNode*> pending{scene.mRootNode};
  // A node reached twice must be renumbered only once: with the table 0, UINT_MAX, 1, a second
  // pass would take 2 to 1 and then drop it.
  std::unordered_set<const aiNode*> seen;
  while (!pending.empty()) {
    aiNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr || !seen.insert(node).second) continue;
    unsigned keptHere = 0;
    for (unsigned i = 0; node->mMeshes != nullptr && i < node->mNumMeshes; ++i) {
      const unsigned old = node->mMeshes[i];
      // A number of meshCount or more is copied unchanged; kept is smaller, so it stays out of
      // range.
      if (old < meshCount && newIndex[old] == UINT_MAX) continue;
      node->mMeshes[keptHere++] = old < meshCount ? newIndex[old] : old;
    }
    if (node->mMeshes != nullptr) node->mNumMeshes = keptHere;
    for (unsigned c = 0; node->mChildren != nullptr && c < node->mNumChildren; ++c) {
      pending.push_back(node->mChildren[c]);
    }
  }
}

}  // namespace sceneimport
