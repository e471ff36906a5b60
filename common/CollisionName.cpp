#include "CollisionName.h"

#include <cstddef>

namespace ase {

CollisionShape CollisionShapeOf(const char* name) {
  static constexpr struct {
    const char* prefix;
    CollisionShape shape;
  } kShapes[] = {{kBoxPrefix, CollisionShape::kBox},
                 {kSpherePrefix, CollisionShape::kSphere},
                 {kCylinderPrefix, CollisionShape::kCylinder},
                 {kConvexPrefix, CollisionShape::kConvex}};
  for (const auto& candidate : kShapes) {
    // A prefix holds no NUL, so the name's terminator is a mismatch: nothing
    // past it is read.
    size_t i = 0;
    while (candidate.prefix[i] != '\0' && name[i] == candidate.prefix[i]) ++i;
    if (candidate.prefix[i] == '\0') return candidate.shape;
  }
  return CollisionShape::kNone;
}

bool IsCollisionMeshName(const char* name) {
  return CollisionShapeOf(name) != CollisionShape::kNone;
}

}  // namespace ase
