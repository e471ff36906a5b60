// The one place where the collision code reads an in-memory model: the
// render meshes' names and positions, and the collision meshes' names,
// shapes, positions and triangles, told apart and named by the export's own
// rules (common/CollisionName.h, ReadMeshName). The checks and the builders
// work on what this returns and read the model no other way.
#ifndef COLLISION_MESH_GEOMETRY_H
#define COLLISION_MESH_GEOMETRY_H

#include <array>
#include <string>
#include <vector>

#include "CollisionName.h"
#include "MemModel.h"
#include "Vector.h"

namespace collision {

// A render mesh as the builders use it.
struct RenderPoints {
  std::string name;                             // as the host gives it, cut to its name buffer
  std::vector<std::array<float, 3>> positions;  // the finite ones, in mesh order
};

// A collision mesh as the checks use it.
struct CollisionMesh {
  std::string name;  // as the host gives it, cut to its name buffer
  ase::CollisionShape shape;
  std::vector<Point> positions;  // every vertex's, in mesh order, finite or not
  // Each triangle's corners as the model holds them: indices into
  // `positions`, not checked against its size.
  std::vector<std::array<unsigned short, 3>> triangles;
};

struct ModelMeshes {
  std::vector<RenderPoints> render;      // in model order
  std::vector<CollisionMesh> collision;  // in model order
};

// The meshes of `model`, read once.
ModelMeshes ReadModelMeshes(const msModel& model);

}  // namespace collision

#endif  // COLLISION_MESH_GEOMETRY_H
