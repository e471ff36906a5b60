/*
 * Finds the edges that outline an object in three passes. Vertices at equal positions are merged
 * under one index, every face then records its edges by merged index together with the first
 * face's normal, and finally the edges inside flat areas are dropped.
 */
#include "OutlineEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace preview {

std::vector<std::pair<Vec3, Vec3>> OutlineEdges(const SceneObject& object) {
  struct PositionHash {
    size_t operator()(const ScenePoint& p) const {
      const std::hash<double> h;  // + 0.0 makes -0 and 0, which compare equal, hash alike
      return h(p.x + 0.0) ^ (h(p.y + 0.0) * 31) ^ (h(p.z + 0.0) * 1031);
    }
  };
  struct PositionEqual {
    bool operator()(const ScenePoint& a, const ScenePoint& b) const {
      return a.x == b.x && a.y == b.y && a.z == b.z;
    }
  };
  std::unordered_map<ScenePoint, int, PositionHash, PositionEqual> welded;
  std::vector<int> weldedIndex(object.vertices.size());
  for (size_t i = 0; i < object.vertices.size(); ++i) {
    // `emplace` leaves an existing entry alone, so each vertex gets the lowest index at its
    // position.
    weldedIndex[i] = welded.emplace(object.vertices[i], static_cast<int>(i)).first->second;
  }

  struct EdgeUse {
    Vec3 normal;
    int faces;
    bool crease;
  };
  constexpr double kSamePlane = 0.9998;  // cosine of about one degree
  std::unordered_map<uint64_t, EdgeUse> edges;
  std::vector<uint64_t> order;  // first-seen order, so the drawing does not depend on hashing
  for (const SceneFace& face : object.faces) {
    const Vec3 normal = FaceNormal(object, face);
    for (int c = 0; c < 3; ++c) {
      const int a = weldedIndex[static_cast<size_t>(face.corners[c])];
      const int b = weldedIndex[static_cast<size_t>(face.corners[(c + 1) % 3])];
      // Both corners merged into one point, so there is no edge.
      if (a == b) continue;
      // The smaller index goes into the upper half, so 3 to 7 and 7 to 3 share one key.
      const uint64_t key =
          (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
      const auto found = edges.find(key);
      if (found == edges.end()) {
        edges.emplace(key, EdgeUse{normal, 1, false});
        order.push_back(key);
        continue;
      }
      EdgeUse& use = found->second;
      ++use.faces;
      // The absolute value ignores winding: opposite normals still count as one plane.
      if (std::fabs(Dot(use.normal, normal)) < kSamePlane) use.crease = true;
    }
  }
  std::vector<std::pair<Vec3, Vec3>> outline;
  for (const uint64_t key : order) {
    const EdgeUse& use = edges[key];
    if (use.faces == 2 && !use.crease) continue;
    outline.emplace_back(At(object, static_cast<int>(key >> 32)),
                         At(object, static_cast<int>(key & 0xffffffffu)));
  }
  return outline;
}

}  // namespace preview
