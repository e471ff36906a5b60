/*
 * Builds small meshes in memory and judges finished ones by their geometry. Both box makers take
 * the eight corners and the table of sides below, turn them into index triples and pass them to
 * MeshOf, so that table alone sets which way their triangles face. ConvexSurfaceFault works from
 * the mesh alone and stops at the first fault it meets.
 */
#include "Shapes.h"

#include <map>
#include <utility>

namespace shapes {

msMesh MeshOf(const std::string& name, const std::vector<Corner>& corners,
              const std::vector<std::array<int, 3>>& triangles) {
  msMesh mesh;
  mesh.name = name;
  for (const Corner& c : corners) {
    msVertex vertex;
    for (size_t k = 0; k < 3; ++k) vertex.position[k] = c[k];
    mesh.vertices.push_back(vertex);
  }
  for (const auto& t : triangles) {
    msTriangle triangle;
    // No check against the vertex count, so a test can give a corner that names no vertex.
    for (size_t k = 0; k < 3; ++k) triangle.corners[k] = static_cast<unsigned short>(t[k]);
    mesh.triangles.push_back(triangle);
  }
  return mesh;
}

namespace {

// Corner i of the box takes the high x for bit 0, y for bit 1, z for bit 2.
std::vector<Corner> BoxCorners(Corner low, Corner high) {
  std::vector<Corner> corners;
  for (int i = 0; i < 8; ++i) {
    // Corner 5, binary 101, takes the high x, the low y and the high z.
    corners.push_back(
        {i & 1 ? high[0] : low[0], i & 2 ? high[1] : low[1], i & 4 ? high[2] : low[2]});
  }
  return corners;
}

// The six sides as corner rings, counter-clockwise seen from outside.
const int kSides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                          {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

}  // namespace

msMesh BoxMesh(const std::string& name, Corner low, Corner high) {
  std::vector<std::array<int, 3>> triangles;
  for (const auto& s : kSides) {
    // Both triangles keep the ring's direction: 0, 4, 6, 2 gives 0-4-6 and 0-6-2, which cross the
    // shared diagonal once each way.
    triangles.push_back({s[0], s[1], s[2]});
    triangles.push_back({s[0], s[2], s[3]});
  }
  return MeshOf(name, BoxCorners(low, high), triangles);
}

msMesh SplitBoxMesh(const std::string& name, Corner low, Corner high) {
  const std::vector<Corner> box = BoxCorners(low, high);
  std::vector<Corner> corners;
  std::vector<std::array<int, 3>> triangles;
  for (const auto& s : kSides) {
    // Taken before the side's corners are added: the third side starts at 8 and gives 8-9-10 and
    // 8-10-11.
    const int base = static_cast<int>(corners.size());
    for (int k = 0; k < 4; ++k) corners.push_back(box[static_cast<size_t>(s[k])]);
    triangles.push_back({base, base + 1, base + 2});
    triangles.push_back({base, base + 2, base + 3});
  }
  return MeshOf(name, corners, triangles);
}

std::vector<collision::Point> PointsOf(const msMesh& mesh) {
  std::vector<collision::Point> points;
  for (const msVertex& v : mesh.vertices)
    points.push_back({v.position[0], v.position[1], v.position[2]});
  return points;
}

std::string ConvexSurfaceFault(const msMesh& mesh) {
  double centre[3] = {0, 0, 0};
  for (const msVertex& v : mesh.vertices) {
    for (int k = 0; k < 3; ++k)
      centre[k] += v.position[k] / static_cast<float>(mesh.vertices.size());
  }
  std::map<std::pair<int, int>, int> directed;
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    // Every corner must be below the vertex count, since it is used as an index unchecked.
    const unsigned short* c = mesh.triangles[t].corners;
    const float* p[3] = {mesh.vertices[c[0]].position, mesh.vertices[c[1]].position,
                         mesh.vertices[c[2]].position};
    double a[3], b[3], away[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = double{p[1][k]} - p[0][k];
      b[k] = double{p[2][k]} - p[1][k];
      away[k] = (double{p[0][k]} + p[1][k] + p[2][k]) / 3 - centre[k];
    }
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    // Only the sign counts, so the normal keeps its length; a triangle without area has a zero
    // normal and fails here too.
    if (n[0] * away[0] + n[1] * away[1] + n[2] * away[2] <= 0) {
      return "triangle " + std::to_string(t) + " faces inwards or has no area";
    }
    for (int k = 0; k < 3; ++k) ++directed[{c[k], c[(k + 1) % 3]}];
  }
  for (const auto& [edge, count] : directed) {
    // A count of 2 means two triangles run along the edge in the same direction; a missing reverse
    // means an open edge. Corners are compared by index, so a SplitBoxMesh fails although its
    // sides touch.
    if (count != 1 || directed.count({edge.second, edge.first}) == 0) {
      return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
             " is not met once each way";
    }
  }
  return "";
}

}  // namespace shapes
