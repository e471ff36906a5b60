// Collision meshes built from a model's render geometry, added to the
// in-memory model as host meshes before it is exported: an axis-aligned box,
// one convex hull, or one convex hull per render mesh.
#ifndef COLLISION_COLLISION_BUILD_H
#define COLLISION_COLLISION_BUILD_H

#include <string>
#include <vector>

#include "MemModel.h"

namespace collision {

enum class CollisionKind {
  kBox,         // MCDBX_NAME: the box around every render vertex
  kConvex,      // MCDCX_NAME: the convex hull of every render vertex
  kConvexEach,  // MCDCX_MESH for each render mesh MESH: its convex hull
};

// Vertices a hull may keep. Convex shapes in game engines are kept to a few
// dozen vertices, since their cost grows with every vertex; 255 is the most
// that common physics engines take in one convex shape.
constexpr int kDefaultHullVertices = 32;
constexpr int kMinHullVertices = 4;
constexpr int kMaxHullVertices = 255;

struct BuildOutcome {
  // The model has no render vertex: nothing can be built, and the command
  // refuses the model as it refuses an empty one.
  bool noRenderVertex = false;
  int meshesAdded = 0;
  // What was not built and why, one line each, without a trailing newline.
  std::vector<std::string> warnings;
};

// Adds the collision of `kind` to `model`, after its meshes. A model that
// already has a collision mesh gets none (with a warning), and so does one
// whose render vertices enclose no volume, or whose hull Qhull cannot make
// or would enclose no volume by the rule the checks of collision meshes
// apply (EnclosesVolume, with the positions as the file writes them); with
// kConvexEach, so does each such render mesh. `maxHullVertices` is in
// kMinHullVertices..kMaxHullVertices. A generated mesh's name is its prefix
// and the first render mesh's name (kConvexEach: its own mesh's), cut to
// fit the host's 32-byte name buffer; with kConvexEach, a name that an
// earlier hull has already gets _2, _3, ... (in render-mesh order, within
// the buffer). Its triangles face outwards by the face-normal rule
// (P1 - P0) x (P2 - P1); its vertices have texture coordinates 0, bone -1
// and as normal the mean of the normals of the faces around them; its
// triangles smoothing group 1; the mesh no material (-1).
BuildOutcome BuildCollision(msModel& model, CollisionKind kind, int maxHullVertices);

// `prefix` and then `name`, cut at a character boundary (UTF-8) so that the
// whole fits a host name buffer of MS_MAX_NAME bytes with its terminator.
std::string CollisionMeshName(const char* prefix, const std::string& name);

}  // namespace collision

#endif  // COLLISION_COLLISION_BUILD_H
