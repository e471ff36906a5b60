// A dense unit sphere for the triangle budget's tests, and the checks they
// share: the triangle count and whether the surface is closed.
#ifndef TESTS_SIMPLIFY_SPHERE_H
#define TESTS_SIMPLIFY_SPHERE_H

#include <cmath>
#include <map>
#include <tuple>

#include "MemModel.h"

namespace simplifytest {

using Position = std::tuple<float, float, float>;

inline Position At(const msMesh& mesh, int corner) {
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
inline msModel Sphere(int rings, int segments, Split split) {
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

inline long long TriangleCount(const msModel& model) {
  long long count = 0;
  for (const msMesh& mesh : model.meshes) count += static_cast<long long>(mesh.triangles.size());
  return count;
}

// Every edge, by its two end positions, against the number of triangles
// using it each way: on a closed surface each edge is used once each way.
inline bool IsClosed(const msModel& model) {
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

}  // namespace simplifytest

#endif  // TESTS_SIMPLIFY_SPHERE_H
