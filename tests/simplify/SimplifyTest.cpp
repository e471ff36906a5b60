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

namespace {

using Position = std::tuple<float, float, float>;

Position At(const msMesh& mesh, int corner) {
  const float* p = mesh.vertices[static_cast<size_t>(corner)].position;
  return {p[0], p[1], p[2]};
}

// How the sphere is split where its halves meet (the equator, y = 0).
enum class Split {
  kMaterials,       // two meshes of two materials, vertices split at the equator
  kSmoothingGroups  // one mesh; groups 1 and 2 share the equator's vertices
};

// A unit sphere of `rings` x `segments` quads, each two triangles, with
// texture coordinates running once around: the meridian where u goes from 1
// back to 0 (in the plane x = 0, at z > 0) has two vertices per position.
msModel Sphere(int rings, int segments, Split split) {
  msModel model;
  model.materials.resize(2);
  model.meshes.resize(split == Split::kMaterials ? 2 : 1);
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    model.meshes[m].name = m == 0 ? "North" : "South";
    model.meshes[m].materialIndex = static_cast<int>(m);
  }
  const double pi = std::acos(-1.0);
  // The vertex of ring r, segment s in mesh m, made on first use.
  std::map<std::tuple<size_t, int, int>, unsigned short> made;
  auto vertex = [&](size_t m, int r, int s) {
    // One vertex at each pole, where the seam ends.
    const bool pole = r == 0 || r == rings;
    if (pole) s = segments / 2;
    const auto key = std::make_tuple(m, r, s);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    const double polar = pi * r / rings, around = 2.0 * pi * s / segments;
    msVertex v;
    // Exact values on the equator and the seam, so that the tests can ask
    // for y == 0 and x == 0 there.
    const double ringRadius = 2 * r == rings ? 1.0 : std::sin(polar);
    v.position[0] = s % segments == 0 ? 0.0f : static_cast<float>(ringRadius * std::sin(around));
    v.position[1] = 2 * r == rings ? 0.0f : static_cast<float>(std::cos(polar));
    v.position[2] = static_cast<float>(ringRadius * (s % segments == 0 ? 1.0 : std::cos(around)));
    for (int a = 0; a < 3; ++a) v.normal[a] = v.position[a];
    v.texCoords[0] = static_cast<float>(s) / static_cast<float>(segments);
    v.texCoords[1] = static_cast<float>(r) / static_cast<float>(rings);
    msMesh& mesh = model.meshes[m];
    mesh.vertices.push_back(v);
    return made[key] = static_cast<unsigned short>(mesh.vertices.size() - 1);
  };
  for (int r = 0; r < rings; ++r) {
    const bool north = 2 * r < rings;
    const size_t m = split == Split::kMaterials && !north ? 1 : 0;
    const unsigned char group = north ? 1 : 2;
    for (int s = 0; s < segments; ++s) {
      const unsigned short a = vertex(m, r, s), b = vertex(m, r + 1, s);
      const unsigned short c = vertex(m, r + 1, s + 1), d = vertex(m, r, s + 1);
      // Outward winding by (P1 - P0) x (P2 - P1); at a pole, one of the
      // quad's two triangles.
      if (r != rings - 1) model.meshes[m].triangles.push_back(msTriangle{{a, c, b}, group});
      if (r != 0) model.meshes[m].triangles.push_back(msTriangle{{a, d, c}, group});
    }
  }
  return model;
}

long long TriangleCount(const msModel& model) {
  long long count = 0;
  for (const msMesh& mesh : model.meshes) count += static_cast<long long>(mesh.triangles.size());
  return count;
}

// Every edge, by its two end positions, against the number of triangles
// using it each way: on a closed surface each edge is used once each way.
bool IsClosed(const msModel& model) {
  std::map<std::pair<Position, Position>, int> uses;
  for (const msMesh& mesh : model.meshes) {
    for (const msTriangle& t : mesh.triangles) {
      for (int c = 0; c < 3; ++c) {
        const Position from = At(mesh, t.corners[c]), to = At(mesh, t.corners[(c + 1) % 3]);
        if (from == to) continue;
        ++uses[{from, to}];
      }
    }
  }
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (count != 1 || back == uses.end() || back->second != 1) return false;
  }
  return true;
}

// The kind of part a triangle belongs to: its mesh and its group.
int PartOf(size_t mesh, const msTriangle& t) {
  return static_cast<int>(mesh) * 256 + t.smoothingGroup;
}

class SimplifySphere : public ::testing::TestWithParam<Split> {};

TEST_P(SimplifySphere, ReducesBelowTheCountAndKeepsBordersAndSeams) {
  msModel model = Sphere(64, 128, GetParam());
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
      if (v.texCoords[0] == 0.0f || v.texCoords[0] == 1.0f) {
        EXPECT_EQ(v.position[0], 0.0f) << "a seam vertex left the seam";
        EXPECT_GE(v.position[2], 0.0f);
        (v.texCoords[0] == 0.0f ? seamStarts : seamEnds) += 1;
      }
      const float length = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                     v.position[2] * v.position[2]);
      EXPECT_NEAR(length, 1.0f, 1e-5f) << "vertices are kept, never moved";
    }
  }
  EXPECT_GT(seamStarts, 2u);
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
  msModel tight = loose;
  simplify::Budget budget;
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
  msModel collision = Sphere(16, 32, Split::kSmoothingGroups);
  collision.meshes[0].name = "MCDCX_Ball";
  model.meshes.push_back(collision.meshes[0]);
  const msModel before = model;

  simplify::Budget within;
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
