// Meshes and point sets for the collision tests, and the hand-written
// measures the tests hold the results to.
#ifndef TESTS_COLLISION_SHAPES_H
#define TESTS_COLLISION_SHAPES_H

#include <array>
#include <string>
#include <vector>

#include "Hull.h"
#include "MemModel.h"

namespace shapes {

using Corner = std::array<float, 3>;

// A mesh over `corners` with `triangles`, no material.
msMesh MeshOf(const std::string& name, const std::vector<Corner>& corners,
              const std::vector<std::array<int, 3>>& triangles);

// The box from `low` to `high`, 8 corners and 12 outward triangles.
msMesh BoxMesh(const std::string& name, Corner low, Corner high);

// As a glTF or OBJ exporter writes a box: 24 vertices, four per side, no
// corner shared between sides.
msMesh SplitBoxMesh(const std::string& name, Corner low, Corner high);

// The positions of a mesh, as points.
std::vector<collision::Point> PointsOf(const msMesh& mesh);

// Where the triangles of a closed mesh fail to be outward and watertight:
// "" when every directed edge is met once in each direction and every
// triangle's normal (P1 - P0) x (P2 - P1) points away from the mean of the
// mesh's vertices (inside a convex mesh).
std::string ConvexSurfaceFault(const msMesh& mesh);

}  // namespace shapes

#endif  // TESTS_COLLISION_SHAPES_H
