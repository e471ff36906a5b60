// The collision step of the ase-export command: the model's own collision
// meshes checked, then the collision the user asked for built, each finding
// a warning line on stderr. Its options are read in cli/CollisionArguments.
#ifndef COLLISION_COMMAND_COLLISION_H
#define COLLISION_COMMAND_COLLISION_H

#include <string>

#include "CollisionBuild.h"
#include "msModelLib.h"

namespace collision {

// The command's one line, on every path, for a model with nothing in it to
// export (no mesh, or with collision asked for, no render vertex).
inline constexpr char kEmptyModelLine[] = "the model is empty: it has no vertex";

// What the command asks for: no collision is built while `build` is false.
struct CollisionRequest {
  bool build = false;
  CollisionKind kind = CollisionKind::kBox;
  int hullVertices = kDefaultHullVertices;
  bool hullVerticesSeen = false;  // so that one without a hull to build is refused
};

// Checks the collision meshes of `model` (an in-memory model) and builds
// what `request` asks for. Prints "ase-export: INPUT: warning: ..." lines.
// Returns false, having printed the empty-model line, when collision was
// asked for and the model has no render vertex: it is then not exported.
bool CollisionForCommand(ModelHandle model, const CollisionRequest& request,
                         const std::string& input);

}  // namespace collision

#endif  // COLLISION_COMMAND_COLLISION_H
