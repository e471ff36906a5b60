// Which way up a scene stands, and the quarter turn that makes a z-up one
// stand as the host does, y up.
#ifndef IMPORT_UP_AXIS_H
#define IMPORT_UP_AXIS_H

#include <assimp/scene.h>

#include <string>

#include "SceneImport.h"

namespace sceneimport {

// Whether the scene read from a file of `format` (its extension, without the
// dot, in lower case) is z-up, unless `up` says which. FBX files say which
// axis is up, and the library passes it on without turning the scene.
bool SceneIsZUp(const aiScene& scene, const std::string& format, UpAxis up);

// Stores a vector of the scene's space in the host's, which is y-up. A
// z-up source is turned a quarter turn about x, so that its z becomes y: a
// rotation, which keeps the winding and the normals' sides, and exact, as
// it only moves and negates coordinates. A y-up one is stored as it is.
void StoreUpright(const aiVector3D& from, bool zUp, float (&to)[3]);

}  // namespace sceneimport

#endif  // IMPORT_UP_AXIS_H
