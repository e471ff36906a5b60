// Hulls through Qhull: exact on a cube, holding a random cloud, cut to a
// vertex budget on a sphere; and the spread that decides whether a point set
// has a hull at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "CollisionBuild.h"
#include "Hull.h"
#include "Shapes.h"

namespace {

using collision::HullMesh;
using collision::Point;

// The hull as a mesh over the points, for the surface test of Shapes.h.
msMesh HullAsMesh(const std::vector<Point>& points, const HullMesh& hull) {
  std::vector<shapes::Corner> corners;
  for (size_t i : hull.vertices) {
    corners.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                       static_cast<float>(points[i].z)});
  }
  return shapes::MeshOf("hull", corners, hull.triangles);
}

// The largest distance of any point outside the planes of the hull's
// triangles.
double FarthestOutside(const std::vector<Point>& points, const HullMesh& hull) {
  double farthest = 0;
  for (const auto& t : hull.triangles) {
    const Point& a = points[hull.vertices[static_cast<size_t>(t[0])]];
    const Point& b = points[hull.vertices[static_cast<size_t>(t[1])]];
    const Point& c = points[hull.vertices[static_cast<size_t>(t[2])]];
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double v[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (const Point& p : points) {
      const double d = (n[0] * (p.x - a.x) + n[1] * (p.y - a.y) + n[2] * (p.z - a.z)) / length;
      farthest = std::max(farthest, d);
    }
  }
  return farthest;
}

TEST(Hull, CubeWithPointsInsideAndOnItsSidesIsItsEightCorners) {
  std::vector<Point> points;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> inside(-0.99, 0.99);
  for (int i = 0; i < 200; ++i) points.push_back({inside(random), inside(random), inside(random)});
  points.push_back({0, 0, 1});     // middle of the top
  points.push_back({1, 0, 1});     // middle of an edge
  points.push_back({-1, 0.5, 0});  // on a side
  for (int i = 0; i < 8; ++i)
    points.push_back({i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});

  HullMesh hull;
  ASSERT_TRUE(collision::BuildHull(points, 32, hull));
  std::set<size_t> vertices(hull.vertices.begin(), hull.vertices.end());
  std::set<size_t> corners;
  for (size_t i = points.size() - 8; i < points.size(); ++i) corners.insert(i);
  EXPECT_EQ(vertices, corners);
  EXPECT_EQ(hull.vertices.size(), 8u);
  EXPECT_EQ(hull.triangles.size(), 12u);
  EXPECT_EQ(shapes::ConvexSurfaceFault(HullAsMesh(points, hull)), "");
}

TEST(Hull, RandomCloudIsHeldByItsHullOfCloudPoints) {
  std::mt19937 random(11);
  std::normal_distribution<double> normal;
  std::vector<Point> points;
  for (int i = 0; i < 3000; ++i)
    points.push_back({3 * normal(random), normal(random), 0.5 * normal(random)});
  HullMesh hull;
  ASSERT_TRUE(collision::BuildHull(points, collision::kMaxHullVertices, hull));
  // The full hull: the budget did not cut it.
  EXPECT_LT(hull.vertices.size(), static_cast<size_t>(collision::kMaxHullVertices));
  EXPECT_GE(hull.vertices.size(), 20u);
  std::set<size_t> distinct(hull.vertices.begin(), hull.vertices.end());
  EXPECT_EQ(distinct.size(), hull.vertices.size());
  EXPECT_LT(*distinct.rbegin(), points.size());  // points of the cloud, by index
  EXPECT_LT(FarthestOutside(points, hull), 1e-9);
  EXPECT_EQ(shapes::ConvexSurfaceFault(HullAsMesh(points, hull)), "");
}

// A cylinder's middle rings lie on the lines between its end rings, or,
// turned in single precision, just off them: no triangle of the hull may be
// without area, and the hull stays closed.
TEST(Hull, CylinderRingsGiveATightClosedHull) {
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    std::vector<Point> points;
    const float c = turned ? std::cos(0.3f) : 1.0f;
    const float s = turned ? std::sin(0.3f) : 0.0f;
    for (int ring = 0; ring < 7; ++ring) {
      for (int segment = 0; segment < 24; ++segment) {
        const double angle = 2 * M_PI * segment / 24;
        const float x = 1.7f * static_cast<float>(std::cos(angle));
        const float y = 1.7f * static_cast<float>(std::sin(angle));
        const float z = 0.5f * static_cast<float>(ring);
        points.push_back({x, c * y - s * z, s * y + c * z});
      }
    }
    HullMesh hull;
    ASSERT_TRUE(collision::BuildHull(points, collision::kMaxHullVertices, hull));
    EXPECT_GE(hull.vertices.size(), 48u);
    EXPECT_LT(FarthestOutside(points, hull), 1e-6);
    EXPECT_EQ(shapes::ConvexSurfaceFault(HullAsMesh(points, hull)), "");
  }
}

TEST(Hull, SphereKeepsNoMoreVerticesThanAllowed) {
  std::vector<Point> points;
  for (int ring = 1; ring < 40; ++ring) {
    for (int segment = 0; segment < 80; ++segment) {
      const double theta = M_PI * ring / 40;
      const double phi = 2 * M_PI * segment / 80;
      points.push_back(
          {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  points.push_back({0, 0, 1});
  points.push_back({0, 0, -1});
  double previousGap = 2;
  for (int budget : {4, 8, 32, 100}) {
    SCOPED_TRACE(budget);
    HullMesh hull;
    ASSERT_TRUE(collision::BuildHull(points, budget, hull));
    EXPECT_LE(hull.vertices.size(), static_cast<size_t>(budget));
    EXPECT_GE(hull.vertices.size(), static_cast<size_t>(budget) * 3 / 4);
    EXPECT_EQ(shapes::ConvexSurfaceFault(HullAsMesh(points, hull)), "");
    // Inside the sphere, and closer to it with every vertex it may keep.
    const double gap = FarthestOutside(points, hull);
    EXPECT_LT(gap, previousGap);
    previousGap = gap;
  }
  EXPECT_LT(previousGap, 0.1);
}

struct SpreadCase {
  const char* what;
  std::vector<Point> points;
  collision::Spread spread;
};

void PrintTo(const SpreadCase& c, std::ostream* out) { *out << c.what; }

class SpreadTest : public testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadTest, FlatSetsHaveNoHull) {
  const SpreadCase& c = GetParam();
  EXPECT_EQ(collision::MeasureSpread(c.points), c.spread);
  HullMesh hull;
  EXPECT_EQ(collision::BuildHull(c.points, 32, hull), c.spread == collision::Spread::kSolid);
}

const double kNaN = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Sets, SpreadTest,
    testing::Values(
        SpreadCase{"none", {}, collision::Spread::kNone},
        SpreadCase{"not finite", {{kNaN, 0, 0}, {0, INFINITY, 0}}, collision::Spread::kNone},
        SpreadCase{
            "point", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, collision::Spread::kPoint},
        SpreadCase{
            "line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-5, -5, -5}}, collision::Spread::kLine},
        // A tilted plane, x + y + z = 1.
        SpreadCase{"plane",
                   {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.5, 0}, {2, -3, 2}},
                   collision::Spread::kPlane},
        SpreadCase{
            "tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, collision::Spread::kSolid},
        // A non-finite point does not hide a solid.
        SpreadCase{"solid and a NaN",
                   {{0, 0, 0}, {kNaN, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                   collision::Spread::kSolid}),
    [](const testing::TestParamInfo<SpreadCase>& test) {
      std::string name = test.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
