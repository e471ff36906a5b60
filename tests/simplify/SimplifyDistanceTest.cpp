// What the triangle budget says it did: the distance between the surfaces
// before and after, against one found here by brute force over dense
// samples, and the vertices that hold the count up on each kind of seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "MemModel.h"
#include "Simplify.h"
#include "Sphere.h"
#include "SurfaceDistance.h"

namespace {

using namespace simplifytest;

using Vec = std::array<double, 3>;

Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double ToSegment(const Vec& p, const Vec& a, const Vec& b) {
  const Vec ab = Minus(b, a);
  const double t = std::clamp(Dot(Minus(p, a), ab) / Dot(ab, ab), 0.0, 1.0);
  const Vec q = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
  return std::sqrt(Dot(Minus(p, q), Minus(p, q)));
}

// The distance from `p` to a triangle: to its plane where `p` projects
// inside it (each edge seen turning the same way as the normal), otherwise
// to the nearest of its edges.
double ToTriangle(const Vec& p, const std::array<Vec, 3>& t) {
  const Vec n = Cross(Minus(t[1], t[0]), Minus(t[2], t[0]));
  const double length = std::sqrt(Dot(n, n));
  bool inside = length > 0.0;
  for (size_t e = 0; e < 3 && inside; ++e) {
    inside = Dot(Cross(Minus(t[(e + 1) % 3], t[e]), Minus(p, t[e])), n) >= 0.0;
  }
  if (inside) return std::fabs(Dot(Minus(p, t[0]), n)) / length;
  return std::min({ToSegment(p, t[0], t[1]), ToSegment(p, t[1], t[2]), ToSegment(p, t[2], t[0])});
}

std::vector<std::array<Vec, 3>> Triangles(const msModel& model) {
  std::vector<std::array<Vec, 3>> triangles;
  for (const msMesh& mesh : model.meshes) {
    for (const msTriangle& t : mesh.triangles) {
      std::array<Vec, 3> corners;
      for (int c = 0; c < 3; ++c) {
        const float* p = mesh.vertices[t.corners[c]].position;
        corners[static_cast<size_t>(c)] = {p[0], p[1], p[2]};
      }
      triangles.push_back(corners);
    }
  }
  return triangles;
}

// The largest distance from points of `from` (on each triangle, every point
// whose barycentric coordinates are sixths) to the nearest triangle of `to`,
// trying every triangle.
double BruteForceDistance(const std::vector<std::array<Vec, 3>>& from,
                          const std::vector<std::array<Vec, 3>>& to) {
  double largest = 0.0;
  for (const auto& t : from) {
    for (int i = 0; i <= 6; ++i) {
      for (int j = 0; i + j <= 6; ++j) {
        const double a = i / 6.0, b = j / 6.0, c = 1.0 - a - b;
        Vec p;
        for (size_t k = 0; k < 3; ++k) p[k] = a * t[0][k] + b * t[1][k] + c * t[2][k];
        double nearest = std::numeric_limits<double>::infinity();
        for (const auto& u : to) nearest = std::min(nearest, ToTriangle(p, u));
        largest = std::max(largest, nearest);
      }
    }
  }
  return largest;
}

TEST(SimplifyDistance, IsTheDistanceMeasuredBetweenTheSurfaces) {
  msModel model = Sphere(24, 48, Split::kMaterials);
  const auto before = Triangles(model);
  simplify::Budget budget;
  budget.maxTriangles = 150;
  budget.maxError = 0.2;
  const simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, budget);
  ASSERT_FALSE(outcome.countMissed);
  const auto after = Triangles(model);
  // The sphere's size is its diameter, 2.
  const double measured =
      std::max(BruteForceDistance(before, after), BruteForceDistance(after, before)) / 2.0;
  ASSERT_GT(measured, 0.0);
  // Every point sampled is among the points tried here, so the figure is
  // never above it, and it misses little.
  EXPECT_LE(outcome.distanceMeasured, measured * (1.0 + 1e-6));
  EXPECT_GE(outcome.distanceMeasured, measured * 0.9);
}

TEST(SimplifyDistance, FindsTheFarthestVertexOfAnotherSurface) {
  // A unit square in z = 0, and two triangles over it whose shared corner
  // rises to z = 0.25 above the square's centre.
  const float flat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const unsigned flatIndices[] = {0, 1, 2, 0, 2, 3};
  const float tent[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 0.25f};
  const unsigned tentIndices[] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  const simplify::TriangleSurface square{flat, flatIndices, 6};
  const simplify::TriangleSurface peak{tent, tentIndices, 12};
  EXPECT_DOUBLE_EQ(simplify::LargestDistance(peak, square), 0.25);
  // From the square, the farthest sampled point is its centre, 0.25 below
  // the peak: its distance to the nearest of the slopes, which rise 0.25
  // over 0.5, is 0.25 * 0.5 / sqrt(0.25^2 + 0.5^2).
  EXPECT_NEAR(simplify::LargestDistance(square, peak), 0.125 / std::sqrt(0.3125), 1e-7);
  const simplify::TriangleSurface none{flat, flatIndices, 0};
  EXPECT_EQ(simplify::LargestDistance(none, square), 0.0);
  EXPECT_TRUE(std::isinf(simplify::LargestDistance(square, none)));
}

// What splits the reduced sphere's positions, counted here from the result.
struct SeamsSeen {
  long long materialBorders = 0, hardEdges = 0, uvSeams = 0, onSeams = 0, positions = 0;
};

SeamsSeen SeamsOf(const msModel& model) {
  // At each position: the (mesh, group) parts of the triangles there, and
  // the texture coordinates each part gives it.
  std::map<Position, std::map<std::pair<size_t, int>, std::set<std::pair<float, float>>>> at;
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const msMesh& mesh = model.meshes[m];
    for (const msTriangle& t : mesh.triangles) {
      for (const unsigned short corner : t.corners) {
        const msVertex& v = mesh.vertices[corner];
        at[At(mesh, corner)][{m, t.smoothingGroup}].insert({v.texCoords[0], v.texCoords[1]});
      }
    }
  }
  SeamsSeen seen;
  for (const auto& [position, parts] : at) {
    std::set<size_t> meshes;
    std::map<size_t, int> groupsOfMesh;
    bool uv = false;
    for (const auto& [part, coordinates] : parts) {
      meshes.insert(part.first);
      ++groupsOfMesh[part.first];
      uv = uv || coordinates.size() > 1;
    }
    bool hard = false;
    for (const auto& [mesh, groups] : groupsOfMesh) hard = hard || groups > 1;
    seen.materialBorders += meshes.size() > 1;
    seen.hardEdges += hard;
    seen.uvSeams += uv;
    seen.onSeams += meshes.size() > 1 || hard || uv;
    ++seen.positions;
  }
  return seen;
}

class SimplifySeams : public ::testing::TestWithParam<Split> {};

TEST_P(SimplifySeams, CountsTheVerticesOnEachKindOfSeam) {
  msModel model = Sphere(32, 64, GetParam());
  simplify::Budget budget;
  budget.maxTriangles = 50;
  budget.maxError = 0.001;
  const simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, budget);
  ASSERT_TRUE(outcome.countMissed);
  const SeamsSeen seen = SeamsOf(model);
  // The meridian where u runs back to 0, and the equator where the halves
  // meet, in materials or in groups.
  EXPECT_GT(seen.uvSeams, 2);
  EXPECT_EQ(outcome.seams.uvSeams, seen.uvSeams);
  EXPECT_EQ(outcome.seams.materialBorders, seen.materialBorders);
  EXPECT_EQ(outcome.seams.hardEdges, seen.hardEdges);
  EXPECT_EQ(outcome.seams.onSeams, seen.onSeams);
  EXPECT_EQ(outcome.seams.positions, seen.positions);
  if (GetParam() == Split::kMaterials) {
    EXPECT_GE(seen.materialBorders, 8);
    EXPECT_EQ(seen.hardEdges, 0);
  } else {
    EXPECT_GE(seen.hardEdges, 8);
    EXPECT_EQ(seen.materialBorders, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Borders, SimplifySeams,
                         ::testing::Values(Split::kMaterials, Split::kSmoothingGroups),
                         [](const auto& testCase) {
                           return testCase.param == Split::kMaterials ? "MaterialBorder"
                                                                      : "SmoothingGroupBorder";
                         });

}  // namespace
