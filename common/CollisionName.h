// Which meshes are collision shapes, and of which shape. The one test, used
// by the export to keep them out of the merged object, by the model
// description loader and the import to leave their smoothing alone and by
// the collision code to check and name the shapes it meets and makes. Its
// own small library (collisionname), needing nothing, below all of them;
// in namespace ase, for the names are those the ASE file's readers know.
#ifndef COMMON_COLLISION_NAME_H
#define COMMON_COLLISION_NAME_H

namespace ase {

// The name prefixes that mark a mesh as a collision shape for the engine.
inline constexpr char kBoxPrefix[] = "MCDBX";
inline constexpr char kSpherePrefix[] = "MCDSP";
inline constexpr char kCylinderPrefix[] = "MCDCY";
inline constexpr char kConvexPrefix[] = "MCDCX";

enum class CollisionShape { kNone, kBox, kSphere, kCylinder, kConvex };

// The shape whose prefix `name` (NUL-terminated) begins with, compared byte
// for byte; kNone for a render mesh. Reads no further than the first
// mismatch with each prefix, and at most five characters.
CollisionShape CollisionShapeOf(const char* name);

// True when `name` begins with one of the four prefixes above.
bool IsCollisionMeshName(const char* name);

}  // namespace ase

#endif  // COMMON_COLLISION_NAME_H
