// The collision step of the ase-export command: the model's own collision
// meshes checked, then the collision the user asked for built, each finding
// a warning line on stderr. Its options are read in CollisionArguments.
#ifndef CLI_COMMAND_COLLISION_H
#define CLI_COMMAND_COLLISION_H

#include <string>

#include "CollisionBuild.h"
#include "msModelLib.h"

namespace cli {

// What the command asks for: no collision is built while `build` is false.
struct CollisionRequest {
  bool build = false;
  collision::CollisionKind kind = collision::CollisionKind::kBox;
  int hullVertices = collision::kDefaultHullVertices;
  bool hullVerticesSeen = false;  // so that one without a hull to build is refused
};

// Checks the collision meshes of `model` (an in-memory model) and builds
// what `request` asks for. Prints "ase-export: INPUT: warning: ..." lines.
// Returns false, having printed the empty-model line, when collision was
// asked for and the model has no render vertex: it is then not exported.
bool CollisionForCommand(ModelHandle model, const CollisionRequest& request,
                         const std::string& input);

}  // namespace cli

#endif  // CLI_COMMAND_COLLISION_H
