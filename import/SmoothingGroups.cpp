#include "SmoothingGroups.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sceneimport {
namespace {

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

// Smooth patches: triangles joined wherever two of them have a corner at
// the same position with the same normal. Returns each triangle's patch,
// numbered from 0; `patchCount` receives the number of patches.
std::vector<uint32_t> FindPatches(const MergedMeshes& mesh,
                                  const std::vector<uint32_t>& positionIds, uint32_t& patchCount) {
  const size_t triangleCount = mesh.triangles.size();
  DisjointSets sets(triangleCount);
  std::unordered_map<Key4, size_t, Key4Hash> firstAtCorner;
  for (size_t t = 0; t < triangleCount; ++t) {
    for (uint32_t k : mesh.triangles[t]) {
      const float* n = mesh.vertices[k]->normal;
      const Key4 key{positionIds[k], KeyBits(n[0]), KeyBits(n[1]), KeyBits(n[2])};
      const auto found = firstAtCorner.emplace(key, t);
      if (!found.second) sets.Join(found.first->second, t);
    }
  }
  std::vector<uint32_t> patchOf(triangleCount);
  patchCount = 0;
  for (size_t t = 0; t < triangleCount; ++t) {
    const size_t root = sets.Find(t);
    patchOf[t] = root == t ? patchCount++ : patchOf[root];
  }
  return patchOf;
}

// Pairs of patches that meet along an edge (two corner positions), both
// ways round, as adjacency lists: the neighbours of patch p are
// neighbours[offsets[p]] up to neighbours[offsets[p + 1]].
void FindNeighbours(const MergedMeshes& mesh, const std::vector<uint32_t>& positionIds,
                    const std::vector<uint32_t>& patchOf, uint32_t patchCount,
                    std::vector<size_t>& offsets, std::vector<uint32_t>& neighbours) {
  struct EdgeUse {
    uint64_t edge;
    uint32_t patch;
    bool operator<(const EdgeUse& o) const {
      return edge != o.edge ? edge < o.edge : patch < o.patch;
    }
    bool operator==(const EdgeUse& o) const { return edge == o.edge && patch == o.patch; }
  };
  std::vector<EdgeUse> uses;
  uses.reserve(mesh.triangles.size() * 3);
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    const std::array<uint32_t, 3>& k = mesh.triangles[t];
    for (int e = 0; e < 3; ++e) {
      uint64_t a = positionIds[k[e]];
      uint64_t b = positionIds[k[(e + 1) % 3]];
      if (a == b) continue;  // a collapsed edge joins nothing
      if (a > b) std::swap(a, b);
      uses.push_back(EdgeUse{(a << 32) | b, patchOf[t]});
    }
  }
  std::sort(uses.begin(), uses.end());
  uses.erase(std::unique(uses.begin(), uses.end()), uses.end());

  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (size_t first = 0; first < uses.size();) {
    size_t end = first;
    while (end < uses.size() && uses[end].edge == uses[first].edge) ++end;
    // Patches on one edge all need groups of their own; past 33 of them no
    // choice of 32 groups can do that, so each is linked only to the next
    // 32, which keeps a crowded edge from costing quadratic time.
    for (size_t i = first; i < end; ++i) {
      const size_t last = std::min(end, i + 1 + kSmoothingGroupCount);
      for (size_t j = i + 1; j < last; ++j) {
        pairs.emplace_back(uses[i].patch, uses[j].patch);
        pairs.emplace_back(uses[j].patch, uses[i].patch);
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

}  // namespace sceneimport
