// Which way up a scene stands, and the rotation that stands it as the host
// does, y up.
#ifndef IMPORT_UP_AXIS_H
#define IMPORT_UP_AXIS_H

#include <assimp/scene.h>

#include <string>

#include "SceneImport.h"

namespace sceneimport {

// The rotation that stands a scene upright in the host's space, which is
// y-up: host axis i takes the scene's axis `from[i]`, negated where
// `negate[i]`. Only moving and negating coordinates, it is exact, and as a
// rotation (never a mirror) it keeps the winding and the normals' sides.
struct UprightTurn {
  int from[3] = {0, 1, 2};
  bool negate[3] = {false, false, false};
};

// The turn for the scene read from a file of `format` (its extension,
// without the dot, in lower case), unless `up` says which way is up. A y-up
// scene is not turned, a z-up one a quarter turn about x, so that its z
// becomes y. FBX files say which axis is up, with its sign, and which is
// their front; the library passes them on without turning the scene. The
// front, where the file's is valid (across the up axis), picks which of the
// rotations that stand the scene up is made: it comes to the host's +z.
UprightTurn UprightTurnFor(const aiScene& scene, const std::string& format, UpAxis up);

// Stores a vector of the scene's space in the host's, turned upright.
void StoreUpright(const aiVector3D& from, const UprightTurn& turn, float (&to)[3]);

}  // namespace sceneimport

#endif  // IMPORT_UP_AXIS_H
