/*
 * Prints collision findings as warnings and decides whether the model can go on to export. The
 * model's existing meshes are checked before anything is built, even when no collision was asked
 * for.
 */
#include "CommandCollision.h"

#include "CollisionCheck.h"
#include "Messages.h"

namespace cli {

bool CollisionForCommand(ModelHandle model, const CollisionRequest& request,
                         const std::string& input) {
  auto warn = [&input](const std::string& line) { Print(FileWarning(input, line)); };
  for (const std::string& line : collision::CheckCollisionMeshes(*model)) warn(line);
  if (!request.build) return true;
  const collision::BuildOutcome outcome =
      collision::BuildCollision(*model, request.kind, request.hullVertices);
  for (const std::string& line : outcome.warnings) warn(line);
  if (outcome.noRenderVertex) {
    Failure(input, kEmptyModelLine);
    return false;
  }
  return true;
}

}  // namespace cli
