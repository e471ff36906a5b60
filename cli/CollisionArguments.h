// The command's collision options: --collision box|convex|convex-each and
// --hull-vertices N, into the collision step's request.
#ifndef CLI_COLLISION_ARGUMENTS_H
#define CLI_COLLISION_ARGUMENTS_H

#include <string>

#include "CommandCollision.h"

namespace cli {

// True for the collision options, which take a value each.
bool IsCollisionOption(const std::string& option);

// Takes one such option with its value into `request`. Returns "" or, for a
// bad value, the usage error to print.
std::string TakeCollisionOption(const std::string& option, const std::string& value,
                                CollisionRequest& request);

// The usage error for options that do not go together, or "".
std::string CollisionRequestProblem(const CollisionRequest& request);

}  // namespace cli

#endif  // CLI_COLLISION_ARGUMENTS_H
