// What the collision code reads of an in-memory model: the render meshes'
// names and positions, and the names of its collision meshes, told apart by
// the export's own name test.
#ifndef COLLISION_MESH_GEOMETRY_H
#define COLLISION_MESH_GEOMETRY_H

#include <array>
#include <string>
#include <vector>

#include "MemModel.h"
#include "Sections.h"

namespace collision {

struct RenderMesh {
  std::string name;                             // as the host gives it, cut to its name buffer
  std::vector<std::array<float, 3>> positions;  // the finite ones, in mesh order
};

// The mesh's name as the export reads it.
std::string HostMeshName(const msMesh& mesh);

// `name` as the file writes it and a warning line shows it, by the file's
// text rule: quotes as apostrophes, control bytes as blanks, so that a name
// cannot break a line.
std::string ShownName(const std::string& name);

// The render meshes of `model`, in model order.
std::vector<RenderMesh> RenderMeshes(const msModel& model);

// The names of the collision meshes of `model`, in model order.
std::vector<std::string> CollisionMeshNames(const msModel& model);

}  // namespace collision

#endif  // COLLISION_MESH_GEOMETRY_H
