// The outline edges of collision objects, found without drawing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OutlineEdges.h"

namespace {

using preview::OutlineEdges;
using preview::SceneFace;
using preview::SceneObject;
using preview::ScenePoint;
using preview::Vec3;

using Point = std::array<double, 3>;
using Edge = std::pair<Point, Point>;

// An edge with its ends in a fixed order, so that edges compare as sets.
Edge Unordered(const Point& a, const Point& b) { return a < b ? Edge{a, b} : Edge{b, a}; }

std::vector<Edge> Edges(const SceneObject& object) {
  std::vector<Edge> edges;
  for (const std::pair<Vec3, Vec3>& e : OutlineEdges(object)) {
    edges.push_back(
        Unordered({e.first.x, e.first.y, e.first.z}, {e.second.x, e.second.y, e.second.z}));
  }
  return edges;
}

std::set<Edge> AsSet(const std::vector<Edge>& edges) { return {edges.begin(), edges.end()}; }

SceneObject Object(std::vector<ScenePoint> vertices, const std::vector<std::array<int, 3>>& faces) {
  SceneObject object;
  object.name = "MCDCX_Test";
  object.vertices = std::move(vertices);
  for (const std::array<int, 3>& f : faces) object.faces.push_back({{f[0], f[1], f[2]}, 0, 0});
  return object;
}

// The corner of the unit box at (i, j, k), each 0 or 1.
ScenePoint Corner(int i, int j, int k) { return {double(i), double(j), double(k)}; }

// The 12 edges of the unit box.
std::set<Edge> BoxEdges() {
  std::set<Edge> edges;
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      edges.insert(Unordered({0, double(a), double(b)}, {1, double(a), double(b)}));
      edges.insert(Unordered({double(a), 0, double(b)}, {double(a), 1, double(b)}));
      edges.insert(Unordered({double(a), double(b), 0}, {double(a), double(b), 1}));
    }
  }
  return edges;
}

// The six sides of the unit box as quads of corner indices (i*4 + j*2 + k),
// each wound outwards.
const int kBoxSides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};

TEST(OutlineEdges, ABoxShowsItsTwelveEdgesAndNoDiagonal) {
  // Eight shared corners, each side split into two triangles.
  std::vector<ScenePoint> shared;
  for (int n = 0; n < 8; ++n) shared.push_back(Corner(n >> 2, (n >> 1) & 1, n & 1));
  std::vector<std::array<int, 3>> sharedFaces;
  // Each side's four corners of its own, as exporters split them for their
  // normals: 24 vertices at 8 positions.
  std::vector<ScenePoint> split;
  std::vector<std::array<int, 3>> splitFaces;
  for (const auto& side : kBoxSides) {
    sharedFaces.push_back({side[0], side[1], side[2]});
    sharedFaces.push_back({side[0], side[2], side[3]});
    const int base = static_cast<int>(split.size());
    for (int c = 0; c < 4; ++c) split.push_back(shared[static_cast<size_t>(side[c])]);
    splitFaces.push_back({base, base + 1, base + 2});
    splitFaces.push_back({base, base + 2, base + 3});
  }
  for (const SceneObject& box : {Object(shared, sharedFaces), Object(split, splitFaces)}) {
    SCOPED_TRACE(std::to_string(box.vertices.size()) + " vertices");
    const std::vector<Edge> edges = Edges(box);
    EXPECT_EQ(edges.size(), 12u);  // each once
    EXPECT_EQ(AsSet(edges), BoxEdges());
  }
}

TEST(OutlineEdges, KeepsOpenCreasedAndOverSharedEdgesOnly) {
  const ScenePoint a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
  const Edge ab = Unordered({0, 0, 0}, {1, 0, 0}), bc = Unordered({1, 0, 0}, {1, 1, 0}),
             cd = Unordered({1, 1, 0}, {0, 1, 0}), da = Unordered({0, 1, 0}, {0, 0, 0}),
             ac = Unordered({0, 0, 0}, {1, 1, 0});
  // The height of the fourth corner above the plane of the other three, for
  // a fold of `degrees` along the diagonal a-c.
  const double halfDiagonal = std::sqrt(0.5);
  auto lifted = [&](double degrees) {
    return ScenePoint{0, 1, std::tan(degrees * M_PI / 180.0) * halfDiagonal};
  };
  struct Case {
    const char* label;
    SceneObject object;
    std::set<Edge> expected;
  };
  const Case cases[] = {
      // A flat quad of two triangles: its border, not the diagonal between them.
      {"flat quad", Object({a, b, c, d}, {{0, 1, 2}, {0, 2, 3}}), {ab, bc, cd, da}},
      // The same quad with one triangle wound the other way still lies in one plane.
      {"flat quad, mixed winding", Object({a, b, c, d}, {{0, 1, 2}, {0, 3, 2}}), {ab, bc, cd, da}},
      // Folded along the diagonal: the fold is an edge of the shape.
      {"folded by 30 degrees",
       Object({a, b, c, lifted(30)}, {{0, 1, 2}, {0, 2, 3}}),
       {ab, bc, ac, Unordered({1, 1, 0}, {0, 1, lifted(30).z}),
        Unordered({0, 1, lifted(30).z}, {0, 0, 0})}},
      {"folded by 3 degrees",
       Object({a, b, c, lifted(3)}, {{0, 1, 2}, {0, 2, 3}}),
       {ab, bc, ac, Unordered({1, 1, 0}, {0, 1, lifted(3).z}),
        Unordered({0, 1, lifted(3).z}, {0, 0, 0})}},
      // Less than a degree counts as flat: rounding makes no crease.
      {"folded by half a degree",
       Object({a, b, c, lifted(0.5)}, {{0, 1, 2}, {0, 2, 3}}),
       {ab, bc, Unordered({1, 1, 0}, {0, 1, lifted(0.5).z}),
        Unordered({0, 1, lifted(0.5).z}, {0, 0, 0})}},
      // Three faces on one edge, two of them in one plane: the edge stays.
      {"three faces on an edge",
       Object({a, b, c, d, {0.5, -0.5, 1}}, {{0, 1, 2}, {0, 2, 3}, {0, 2, 4}}),
       {ab, bc, cd, da, ac, Unordered({0, 0, 0}, {0.5, -0.5, 1}),
        Unordered({1, 1, 0}, {0.5, -0.5, 1})}},
      // A face with two corners at one position adds no edge of no length.
      {"degenerate face", Object({a, b, b}, {{0, 1, 2}}), {ab}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const std::vector<Edge> edges = Edges(testCase.object);
    EXPECT_EQ(edges.size(), AsSet(edges).size()) << "an edge twice";
    EXPECT_EQ(AsSet(edges), testCase.expected);
  }
}

TEST(OutlineEdges, WeldsVerticesAtOnePositionNegativeZeroIncluded) {
  // Two triangles of a flat quad that share no vertex; the shared corners
  // differ only in the sign of a zero.
  const SceneObject quad =
      Object({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-0.0, -0.0, -0.0}, {1, 1, -0.0}, {0, 1, 0}},
             {{0, 1, 2}, {3, 4, 5}});
  const std::vector<Edge> edges = Edges(quad);
  EXPECT_EQ(edges.size(), 4u);
  for (const Edge& e : edges) {
    EXPECT_NE(Unordered(e.first, e.second), Unordered({0, 0, 0}, {1, 1, 0}))
        << "the diagonal shows";
  }
}

TEST(OutlineEdges, AnObjectWithoutFacesHasNoEdges) {
  EXPECT_TRUE(Edges(Object({{0, 0, 0}, {1, 0, 0}}, {})).empty());
}

}  // namespace
