#include "CommandCollision.h"

#include <charconv>
#include <cstdio>

#include "AseExport.h"
#include "CollisionCheck.h"

namespace collision {

bool IsCollisionOption(const std::string& option) {
  return option == "--collision" || option == "--hull-vertices";
}

std::string TakeCollisionOption(const std::string& option, const std::string& value,
                                CollisionRequest& request) {
  if (option == "--collision") {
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
    int n = 0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, n);
    if (value.empty() || value[0] < '0' || value[0] > '9' || result.ec != std::errc() ||
        result.ptr != end || n < kMinHullVertices || n > kMaxHullVertices) {
      return "--hull-vertices takes a whole number from " + std::to_string(kMinHullVertices) +
             " to " + std::to_string(kMaxHullVertices) + ", not '" + value + "'";
    }
    request.hullVertices = n;
    request.hullVerticesSeen = true;
    return "";
  }
  return "unknown option " + option;
}

std::string CollisionRequestProblem(const CollisionRequest& request) {
  if (request.hullVerticesSeen && (!request.build || request.kind == CollisionKind::kBox)) {
    return "--hull-vertices needs --collision convex or convex-each";
  }
  return "";
}

bool CollisionForCommand(ModelHandle model, const CollisionRequest& request,
                         const std::string& input) {
  auto warn = [&input](const std::string& line) {
    std::fprintf(stderr, "ase-export: %s: warning: %s\n", input.c_str(), line.c_str());
  };
  for (const std::string& line : CheckCollisionMeshes(*model)) warn(line);
  if (!request.build) return true;
  const BuildOutcome outcome = BuildCollision(*model, request.kind, request.hullVertices);
  for (const std::string& line : outcome.warnings) warn(line);
  if (outcome.noRenderVertex) {
    std::fprintf(stderr, "ase-export: %s: %s\n", input.c_str(), ase::kEmptyModelWarning);
    return false;
  }
  return true;
}

}  // namespace collision
