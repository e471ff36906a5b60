// What the collision code reads of a model: render meshes apart from
// collision meshes, names as the export reads them, positions as the checks
// and the builders each need them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MeshGeometry.h"
#include "Shapes.h"

namespace {

using shapes::MeshOf;

TEST(ReadModelMeshes, SortsTheMeshesByTheExportsNameTestInModelOrder) {
  msModel model;
  model.meshes.push_back(MeshOf("Hull", {{0, 0, 0}}, {}));
  model.meshes.push_back(MeshOf("MCDBX_Hull", {{0, 0, 0}}, {}));
  model.meshes.push_back(MeshOf("mcdcx_lower", {{0, 0, 0}}, {}));
  model.meshes.push_back(MeshOf("MCDCX_Turret", {{0, 0, 0}}, {}));
  model.meshes.push_back(MeshOf("MCDSP", {{0, 0, 0}}, {}));
  model.meshes.push_back(MeshOf("MCDCYPole", {{0, 0, 0}}, {}));

  const collision::ModelMeshes meshes = collision::ReadModelMeshes(model);
  ASSERT_EQ(meshes.render.size(), 2u);
  EXPECT_EQ(meshes.render[0].name, "Hull");
  EXPECT_EQ(meshes.render[1].name, "mcdcx_lower");
  ASSERT_EQ(meshes.collision.size(), 4u);
  EXPECT_EQ(meshes.collision[0].name, "MCDBX_Hull");
  EXPECT_EQ(meshes.collision[0].shape, ase::CollisionShape::kBox);
  EXPECT_EQ(meshes.collision[1].shape, ase::CollisionShape::kConvex);
  EXPECT_EQ(meshes.collision[2].shape, ase::CollisionShape::kSphere);
  EXPECT_EQ(meshes.collision[3].shape, ase::CollisionShape::kCylinder);
}

TEST(ReadModelMeshes, NamesAreCutToTheHostsNameBuffer) {
  msModel model;
  const std::string longName(40, 'r');
  model.meshes.push_back(MeshOf(longName, {{0, 0, 0}}, {}));
  model.meshes.push_back(MeshOf("MCDCX_" + longName, {{0, 0, 0}}, {}));
  const collision::ModelMeshes meshes = collision::ReadModelMeshes(model);
  ASSERT_EQ(meshes.render.size(), 1u);
  ASSERT_EQ(meshes.collision.size(), 1u);
  EXPECT_EQ(meshes.render[0].name, std::string(31, 'r'));
  EXPECT_EQ(meshes.collision[0].name, "MCDCX_" + std::string(25, 'r'));
}

// The builders take only the finite render positions; the checks see every
// collision vertex, so that a corner index still names its vertex.
TEST(ReadModelMeshes, RenderPositionsAreTheFiniteOnesCollisionPositionsAreAll) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  msModel model;
  model.meshes.push_back(MeshOf("Rock", {{1, 2, 3}, {nan, 0, 0}, {0, inf, 0}, {4, 5, 6}}, {}));
  model.meshes.push_back(
      MeshOf("MCDCX_Rock", {{1, 2, 3}, {0, 0, -inf}, {7, 8, 9}}, {{0, 1, 2}, {2, 1, 7}}));
  const collision::ModelMeshes meshes = collision::ReadModelMeshes(model);

  ASSERT_EQ(meshes.render.size(), 1u);
  const auto& render = meshes.render[0].positions;
  ASSERT_EQ(render.size(), 2u);
  EXPECT_EQ(render[0], (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(render[1], (std::array<float, 3>{4, 5, 6}));

  ASSERT_EQ(meshes.collision.size(), 1u);
  const collision::CollisionMesh& hull = meshes.collision[0];
  ASSERT_EQ(hull.positions.size(), 3u);
  EXPECT_EQ(hull.positions[1].z, -HUGE_VAL);
  EXPECT_EQ(hull.positions[2].x, 7.0);
  // Corners as the model holds them, an index past the vertices included.
  ASSERT_EQ(hull.triangles.size(), 2u);
  EXPECT_EQ(hull.triangles[1], (std::array<unsigned short, 3>{2, 1, 7}));
}

}  // namespace
