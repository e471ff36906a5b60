// The smoothing groups as first built, with a sort of every corner and of
// every pair of touching patches: slow, but short enough to check by eye.
// The fast version must give the same groups on every mesh.
#include "SmoothingGroupsReference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SmoothingGroups.h"

namespace reference {
namespace {

using sceneimport::kSmoothingGroupCount;

// The bits of a float, with a negative zero taken as zero, so that equal
// values give equal keys.
uint32_t KeyBits(float value) {
  if (value == 0.0f) value = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Key4 {
  uint32_t a, b, c, d;
  bool operator==(const Key4& other) const {
    return a == other.a && b == other.b && c == other.c && d == other.d;
  }
};

struct Key4Hash {
  size_t operator()(const Key4& key) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t part : {key.a, key.b, key.c, key.d}) {
      h ^= part;
      h *= 1099511628211ull;
      h ^= h >> 29;
    }
    return static_cast<size_t>(h);
  }
};

// Union-find over triangle numbers. Each set's root is its smallest member,
// so patches come out numbered in the order of their first triangles.
class DisjointSets {
 public:
  explicit DisjointSets(size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), size_t{0});
  }
  size_t Find(size_t x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void Join(size_t a, size_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<size_t> parent_;
};

// The meshes seen as one: their vertices in a row, and each triangle's
// corners as numbers in that row.
struct MergedMeshes {
  std::vector<const msVertex*> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;
};

MergedMeshes Merge(const std::vector<msMesh*>& meshes) {
  MergedMeshes merged;
  for (const msMesh* mesh : meshes) {
    const uint32_t base = static_cast<uint32_t>(merged.vertices.size());
    for (const msVertex& vertex : mesh->vertices) merged.vertices.push_back(&vertex);
    for (const msTriangle& triangle : mesh->triangles) {
      merged.triangles.push_back(
          {base + triangle.corners[0], base + triangle.corners[1], base + triangle.corners[2]});
    }
  }
  return merged;
}

// Numbers the distinct vertex positions: vertices at the same place get the
// same number, whatever else tells them apart (mesh, texture coordinates,
// normals).
std::vector<uint32_t> NumberPositions(const MergedMeshes& mesh) {
  std::unordered_map<Key4, uint32_t, Key4Hash> ids;
  std::vector<uint32_t> positionIds(mesh.vertices.size());
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    const float* p = mesh.vertices[v]->position;
    const Key4 key{KeyBits(p[0]), KeyBits(p[1]), KeyBits(p[2]), 0};
    positionIds[v] = ids.emplace(key, static_cast<uint32_t>(ids.size())).first->second;
  }
  return positionIds;
}

// Normals closer than half a degree count as equal. Rounding alone moves a
// normal by far less: one stored with four decimals is off by at most
// 0.0001 per component (under 0.01 degrees), and a transform applied to each
// copy of a seam vertex in single precision by about 1e-5 degrees. Shading
// cannot show a crease of half a degree, while a modeller's hard edges, and
// the 80 degrees up to which normals made up here are smoothed, are many
// degrees wide: the two sides of a real edge are never taken for one.
const double kSameNormalDegrees = 0.5;

struct UnitNormal {
  double x, y, z;
  size_t triangle;
};

// One corner of a triangle: where it is, its normal's bits, and whose it is.
struct CornerUse {
  uint32_t position;
  Key4 normal;  // a, b, c: the normal's bits
  size_t triangle;
  const float* n;
  bool operator<(const CornerUse& o) const {
    if (position != o.position) return position < o.position;
    if (normal.a != o.normal.a) return normal.a < o.normal.a;
    if (normal.b != o.normal.b) return normal.b < o.normal.b;
    if (normal.c != o.normal.c) return normal.c < o.normal.c;
    return triangle < o.triangle;
  }
};

// Joins the triangles of normals at one position that are within
// kSameNormalDegrees of each other. Sorted by x, only normals whose x differ
// by less than the chord of that angle can be that close, so each is
// compared with the few after it.
void JoinNearNormals(std::vector<UnitNormal>& normals, DisjointSets& sets) {
  static const double pi = std::acos(-1.0);
  static const double minCosine = std::cos(kSameNormalDegrees * pi / 180.0);
  static const double chord = 2.0 * std::sin(kSameNormalDegrees * pi / 360.0);
  std::sort(normals.begin(), normals.end(),
            [](const UnitNormal& a, const UnitNormal& b) { return a.x < b.x; });
  for (size_t i = 0; i < normals.size(); ++i) {
    for (size_t j = i + 1; j < normals.size() && normals[j].x - normals[i].x <= chord; ++j) {
      const UnitNormal& a = normals[i];
      const UnitNormal& b = normals[j];
      if (a.x * b.x + a.y * b.y + a.z * b.z >= minCosine) sets.Join(a.triangle, b.triangle);
    }
  }
}

// Smooth patches: triangles joined wherever two of them have a corner at
// the same position with the same normal, or one within kSameNormalDegrees.
// Returns each triangle's patch, numbered from 0; `patchCount` receives the
// number of patches.
std::vector<uint32_t> FindPatches(const MergedMeshes& mesh,
                                  const std::vector<uint32_t>& positionIds, uint32_t& patchCount) {
  const size_t triangleCount = mesh.triangles.size();
  DisjointSets sets(triangleCount);
  std::vector<CornerUse> corners;
  corners.reserve(triangleCount * 3);
  for (size_t t = 0; t < triangleCount; ++t) {
    for (uint32_t k : mesh.triangles[t]) {
      const float* n = mesh.vertices[k]->normal;
      corners.push_back(
          CornerUse{positionIds[k], Key4{KeyBits(n[0]), KeyBits(n[1]), KeyBits(n[2]), 0}, t, n});
    }
  }
  std::sort(corners.begin(), corners.end());
  std::vector<UnitNormal> distinct;
  for (size_t first = 0; first < corners.size();) {
    size_t end = first;
    distinct.clear();
    for (; end < corners.size() && corners[end].position == corners[first].position; ++end) {
      const CornerUse& corner = corners[end];
      if (end > first && corner.normal == corners[end - 1].normal) {
        sets.Join(corners[end - 1].triangle, corner.triangle);  // the very same normal
        continue;
      }
      const double x = corner.n[0], y = corner.n[1], z = corner.n[2];
      const double length = std::sqrt(x * x + y * y + z * z);
      // Without a direction a normal is only equal to itself.
      if (length > 0.0 && std::isfinite(length)) {
        distinct.push_back(UnitNormal{x / length, y / length, z / length, corner.triangle});
      }
    }
    JoinNearNormals(distinct, sets);
    first = end;
  }
  std::vector<uint32_t> patchOf(triangleCount);
  patchCount = 0;
  for (size_t t = 0; t < triangleCount; ++t) {
    const size_t root = sets.Find(t);
    patchOf[t] = root == t ? patchCount++ : patchOf[root];
  }
  return patchOf;
}

// Pairs of patches that touch: that have a corner at the same position (the
// engine averages the normals of a group's faces at every shared corner, not
// only along edges). Both ways round, as adjacency lists: the neighbours of
// patch p are neighbours[offsets[p]] up to neighbours[offsets[p + 1]].
void FindNeighbours(const MergedMeshes& mesh, const std::vector<uint32_t>& positionIds,
                    const std::vector<uint32_t>& patchOf, uint32_t patchCount,
                    std::vector<size_t>& offsets, std::vector<uint32_t>& neighbours) {
  std::vector<std::pair<uint32_t, uint32_t>> uses;  // position, patch
  uses.reserve(mesh.triangles.size() * 3);
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (uint32_t k : mesh.triangles[t]) uses.emplace_back(positionIds[k], patchOf[t]);
  }
  std::sort(uses.begin(), uses.end());
  uses.erase(std::unique(uses.begin(), uses.end()), uses.end());

  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (size_t first = 0; first < uses.size();) {
    size_t end = first;
    while (end < uses.size() && uses[end].first == uses[first].first) ++end;
    // Patches at one position all need groups of their own; past 33 of them
    // no choice of 32 groups can do that, so each is linked only to the
    // next 32, which keeps a crowded corner from costing quadratic time.
    for (size_t i = first; i < end; ++i) {
      const size_t last = std::min(end, i + 1 + kSmoothingGroupCount);
      for (size_t j = i + 1; j < last; ++j) {
        pairs.emplace_back(uses[i].second, uses[j].second);
        pairs.emplace_back(uses[j].second, uses[i].second);
      }
    }
    first = end;
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  offsets.assign(patchCount + 1, 0);
  for (const auto& pair : pairs) ++offsets[pair.first + 1];
  for (uint32_t p = 0; p < patchCount; ++p) offsets[p + 1] += offsets[p];
  neighbours.resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) neighbours[i] = pairs[i].second;
}

}  // namespace

int AssignSmoothingGroups(const std::vector<msMesh*>& meshes) {
  const MergedMeshes mesh = Merge(meshes);
  const std::vector<uint32_t> positionIds = NumberPositions(mesh);
  uint32_t patchCount = 0;
  const std::vector<uint32_t> patchOf = FindPatches(mesh, positionIds, patchCount);
  std::vector<size_t> offsets;
  std::vector<uint32_t> neighbours;
  FindNeighbours(mesh, positionIds, patchOf, patchCount, offsets, neighbours);

  // Greedy colouring in patch order: each patch takes the lowest group that
  // none of its coloured neighbours has; when all 32 are taken, the group
  // fewest of them have.
  std::vector<unsigned char> groupOf(patchCount, 0);
  int sharedGroups = 0;
  for (uint32_t p = 0; p < patchCount; ++p) {
    int neighboursWith[kSmoothingGroupCount + 1] = {};
    for (size_t i = offsets[p]; i < offsets[p + 1]; ++i) ++neighboursWith[groupOf[neighbours[i]]];
    int best = 1;
    for (int g = 1; g <= kSmoothingGroupCount; ++g) {
      if (neighboursWith[g] < neighboursWith[best]) best = g;
      if (neighboursWith[g] == 0) break;
    }
    if (neighboursWith[best] > 0) ++sharedGroups;
    groupOf[p] = static_cast<unsigned char>(best);
  }
  size_t t = 0;
  for (msMesh* each : meshes) {
    for (msTriangle& triangle : each->triangles) triangle.smoothingGroup = groupOf[patchOf[t++]];
  }
  return sharedGroups;
}

}  // namespace reference
