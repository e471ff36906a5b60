// What the export never reads, taken out of the library's scene before the
// library checks and post-processes it.
#ifndef IMPORT_SCENE_PRUNING_H
#define IMPORT_SCENE_PRUNING_H

#include <assimp/scene.h>

#include "SceneImport.h"

namespace sceneimport {

// Removes what the export never reads, so that the library's structure
// check, which runs after this, refuses a file only for faults in what is
// exported: animations (keys past their animation's end), lights and cameras
// (ones that no node names), morph targets, and meshes that give no
// triangle (empty ones, or only points and lines, which are counted as the
// conversion counts them). The nodes' mesh numbers follow; a number that was
// out of range stays out of range, for the check to refuse. The library
// owns the scene; what is removed is freed as its own destructor would.
void DropUnusedParts(aiScene& scene, ImportNotes& notes);

// Counts the point and line faces of `mesh` in `notes`, as dropped.
void CountDroppedFaces(const aiMesh& mesh, ImportNotes& notes);

// Frees the faces of `mesh` (leaving none), or its vertices and the arrays
// beside them, once the conversion needs them no more. The scene stays one
// the library can free.
void ReleaseFaces(aiMesh& mesh);
void ReleaseVertices(aiMesh& mesh);

}  // namespace sceneimport

#endif  // IMPORT_SCENE_PRUNING_H
