/*
 * Reports faults in the model's existing collision meshes, then builds the requested collision and
 * turns a model without render vertices into a refusal.
 */
#include "CommandCollision.h"

#include <cstdio>

#include "CollisionCheck.h"

namespace collision {

bool CollisionForCommand(ModelHandle model, const CollisionRequest& request,
                         const std::string& input) {
  auto warn = [&input](const std::string& line) {
    std::fprintf(stderr, "ase-export: %s: warning: %s\n", input.c_str(), line.c_str());
  };
  // Checked before BuildCollision adds its meshes, so the findings concern only those the model
  // came with.
  for (const std::string& line : CheckCollisionMeshes(*model)) warn(line);
  if (!request.build) return true;
  const BuildOutcome outcome = BuildCollision(*model, request.kind, request.hullVertices);
  for (const std::string& line : outcome.warnings) warn(line);
  if (outcome.noRenderVertex) {
    std::fprintf(stderr, "ase-export: %s: %s\n", input.c_str(), kEmptyModelLine);
    return false;
  }
  return true;
}

}  // namespace collision
