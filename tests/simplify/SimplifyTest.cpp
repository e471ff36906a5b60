// The triangle budget on dense spheres: the count reached, the borders
// between materials and between smoothing groups and the UV seams kept in
// place and closed, collision meshes untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "MemModel.h"
#include "Simplify.h"
#include "Sphere.h"

namespace {

using namespace simplifytest;

// The kind of part a triangle belongs to: its mesh and its group.
int PartOf(size_t mesh, const msTriangle& t) {
  // Multiplying the mesh index by 256 keeps parts apart while group numbers stay below 256: north
  // in mesh 0 with group 1 gives 1, south in mesh 1 with group 2 gives 258.
  return static_cast<int>(mesh) * 256 + t.smoothingGroup;
}

class SimplifySphere : public ::testing::TestWithParam<Split> {};

TEST_P(SimplifySphere, ReducesBelowTheCountAndKeepsBordersAndSeams) {
  msModel model = Sphere(64, 128, GetParam());
  // The two polar rings give one triangle per segment and the 62 others two: 2 * 128 + 62 * 256 =
  // 16128.
  ASSERT_EQ(TriangleCount(model), 2 * 128 * 63);
  ASSERT_TRUE(IsClosed(model));

  simplify::Budget budget;
  budget.maxTriangles = 2000;
  budget.maxError = 0.05;
  const simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, budget);
  EXPECT_EQ(outcome.trianglesBefore, 2 * 128 * 63);
  EXPECT_EQ(outcome.trianglesAfter, TriangleCount(model));
  EXPECT_LE(outcome.trianglesAfter, 2000);
  EXPECT_GT(outcome.trianglesAfter, 500);  // reduced, not razed
  EXPECT_FALSE(outcome.countMissed);
  EXPECT_GT(outcome.errorReached, 0.0);
  EXPECT_LE(outcome.errorReached, 0.05);
  EXPECT_EQ(model.meshes.size(), GetParam() == Split::kMaterials ? 2u : 1u);

  // No crack opened: not along the equator, not along the seam.
  EXPECT_TRUE(IsClosed(model));
  // Every position where the halves meet (used by triangles of both parts)
  // still lies on the equator, and every position where u is 0 or 1 on the
  // seam's meridian; both still have vertices.
  std::map<Position, std::set<int>> partsAt;
  size_t seamStarts = 0, seamEnds = 0;
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const msMesh& mesh = model.meshes[m];
    for (const msTriangle& t : mesh.triangles) {
      for (const unsigned short corner : t.corners) partsAt[At(mesh, corner)].insert(PartOf(m, t));
    }
    for (const msVertex& v : mesh.vertices) {
      // Sphere gives u = 0 and u = 1 to the two ends of a ring; a pole takes the middle segment,
      // so its u is 0.5 and it is not counted here.
      if (v.texCoords[0] == 0.0f || v.texCoords[0] == 1.0f) {
        EXPECT_EQ(v.position[0], 0.0f) << "a seam vertex left the seam";
        EXPECT_GE(v.position[2], 0.0f);
        (v.texCoords[0] == 0.0f ? seamStarts : seamEnds) += 1;
      }
      // The sphere has radius 1, so a kept vertex has length 1 up to float rounding. A vertex
      // placed midway between two neighbours on the equator would have length cos(pi / 128), about
      // 0.9997, and fail.
      const float length = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                     v.position[2] * v.position[2]);
      EXPECT_NEAR(length, 1.0f, 1e-5f) << "vertices are kept, never moved";
    }
  }
  EXPECT_GT(seamStarts, 2u);
  // A seam position needs a vertex with u = 0 for the triangles on one side and one with u = 1 for
  // the other, so both counts must shrink together.
  EXPECT_EQ(seamStarts, seamEnds);
  size_t borderPositions = 0;
  for (const auto& [position, parts] : partsAt) {
    if (parts.size() < 2) continue;
    ++borderPositions;
    EXPECT_EQ(std::get<1>(position), 0.0f) << "the border between the halves moved";
  }
  EXPECT_GE(borderPositions, 8u);
  // Each triangle keeps its half's group.
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    for (const msTriangle& t : model.meshes[m].triangles) {
      float y = 0.0f;
      // Corners on the equator add 0 and the others share one sign, so the sum's sign tells the
      // half even for a triangle touching the border.
      for (const unsigned short corner : t.corners) y += std::get<1>(At(model.meshes[m], corner));
      EXPECT_EQ(t.smoothingGroup, y > 0.0f ? 1 : 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Borders, SimplifySphere,
                         ::testing::Values(Split::kMaterials, Split::kSmoothingGroups),
                         [](const auto& testCase) {
                           return testCase.param == Split::kMaterials ? "MaterialBorder"
                                                                      : "SmoothingGroupBorder";
                         });

TEST(Simplify, StopsAtTheErrorBoundAndSaysTheCountWasMissed) {
  msModel model = Sphere(32, 64, Split::kMaterials);
  simplify::Budget budget;
  budget.maxTriangles = 50;
  // So small an error is used up before 50 triangles are reached; where the two limits conflict,
  // the error bound wins and the count is reported as missed.
  budget.maxError = 0.001;
  const simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, budget);
  EXPECT_TRUE(outcome.countMissed);
  EXPECT_GT(outcome.trianglesAfter, 50);
  EXPECT_EQ(outcome.trianglesAfter, TriangleCount(model));
  EXPECT_LE(outcome.errorReached, 0.001);
  EXPECT_TRUE(IsClosed(model));
}

TEST(Simplify, ErrorAloneReducesAsFarAsItAllows) {
  msModel loose = Sphere(32, 64, Split::kMaterials);
  // Copied before the first run, since simplifying changes the model in place and both runs must
  // start from the same sphere.
  msModel tight = loose;
  simplify::Budget budget;
  // maxTriangles keeps its default, so the two runs differ in the error bound alone.
  budget.maxError = 0.05;
  const simplify::Outcome looser = simplify::SimplifyRenderMeshes(loose, budget);
  budget.maxError = 0.002;
  const simplify::Outcome tighter = simplify::SimplifyRenderMeshes(tight, budget);
  EXPECT_FALSE(looser.countMissed);
  EXPECT_LT(looser.trianglesAfter, tighter.trianglesAfter);
  EXPECT_LT(tighter.trianglesAfter, tighter.trianglesBefore);
}

TEST(Simplify, LeavesCollisionMeshesAndModelsWithinTheBudgetAlone) {
  msModel model = Sphere(16, 32, Split::kMaterials);
  // This split yields a single mesh, so the whole ball can be appended as meshes[2], behind the
  // two render halves.
  msModel collision = Sphere(16, 32, Split::kSmoothingGroups);
  collision.meshes[0].name = "MCDCX_Ball";
  model.meshes.push_back(collision.meshes[0]);
  const msModel before = model;

  simplify::Budget within;
  // Equals 960. The collision ball has 960 triangles too, so counting it would give 1920, exceed
  // the budget and call for a reduction.
  within.maxTriangles = 2 * 32 * 15;  // the render meshes' count
  simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, within);
  EXPECT_EQ(outcome.trianglesAfter, outcome.trianglesBefore);
  EXPECT_EQ(model.meshes[0].triangles.size(), before.meshes[0].triangles.size());

  simplify::Budget tight;
  tight.maxTriangles = 100;
  tight.maxError = 1.0;
  outcome = simplify::SimplifyRenderMeshes(model, tight);
  EXPECT_EQ(outcome.trianglesBefore, 2 * 32 * 15);
  EXPECT_LE(outcome.trianglesAfter, 100);
  const msMesh& kept = model.meshes.back();
  ASSERT_EQ(kept.name, "MCDCX_Ball");
  ASSERT_EQ(kept.triangles.size(), before.meshes[2].triangles.size());
  ASSERT_EQ(kept.vertices.size(), before.meshes[2].vertices.size());
  for (size_t t = 0; t < kept.triangles.size(); ++t) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(kept.triangles[t].corners[c], before.meshes[2].triangles[t].corners[c]);
    }
  }
}

}  // namespace
