/*
 * Turns the collision options and their values into a CollisionRequest, with each error returned
 * as text and "" for success. TakeCollisionOption handles one option at a time;
 * CollisionRequestProblem judges the combination once all are taken, so their order on the command
 * line does not matter.
 */
#include "CollisionArguments.h"

#include "WholeNumber.h"

namespace cli {

using collision::CollisionKind;

bool IsCollisionOption(const std::string& option) {
  return option == "--collision" || option == "--hull-vertices";
}

std::string TakeCollisionOption(const std::string& option, const std::string& value,
                                CollisionRequest& request) {
  if (option == "--collision") {
    // `build` is set only after a value was accepted, so it also marks the option as seen: "box"
    // followed by "box" is refused too.
    if (request.build) return "more than one --collision";
    if (value == "box") {
      request.kind = CollisionKind::kBox;
    } else if (value == "convex") {
      request.kind = CollisionKind::kConvex;
    } else if (value == "convex-each") {
      request.kind = CollisionKind::kConvexEach;
    } else {
      return "--collision takes box, convex or convex-each, not '" + value + "'";
    }
    request.build = true;
    return "";
  }
  if (option == "--hull-vertices") {
    if (!ParseWholeNumber(value, collision::kMinHullVertices, collision::kMaxHullVertices,
                          request.hullVertices)) {
      return "--hull-vertices takes a whole number from " +
             std::to_string(collision::kMinHullVertices) + " to " +
             std::to_string(collision::kMaxHullVertices) + ", not '" + value + "'";
    }
    request.hullVerticesSeen = true;
    return "";
  }
  return "unknown option " + option;
}

std::string CollisionRequestProblem(const CollisionRequest& request) {
  // The count alone cannot show whether the user gave it, since it starts at a default; hence the
  // separate flag.
  if (request.hullVerticesSeen && (!request.build || request.kind == CollisionKind::kBox)) {
    return "--hull-vertices needs --collision convex or convex-each";
  }
  return "";
}

}  // namespace cli
