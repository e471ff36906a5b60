#include "Simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CollisionName.h"
#include "SurfaceDistance.h"

namespace simplify {
namespace {

bool CornersInRange(const msMesh& mesh) {
  for (const msTriangle& triangle : mesh.triangles) {
    for (const unsigned short corner : triangle.corners) {
      if (corner >= mesh.vertices.size()) return false;
    }
  }
  return true;
}

// The render meshes as indexed surfaces for the simplifier, one for each
// family of meshes: those of one name and one material, which the import
// makes of one mesh too large for one host mesh, and which the file writes
// alike. Corners of one family and smoothing group at one position with one
// pair of texture coordinates are one vertex here, whatever their normals
// say (within a group the surface is smooth), and a vertex used by several
// groups is one vertex for each: so a group border is a seam (two vertices
// at one position) like a UV seam, and so is a border between families,
// where the material changes; the cut between the pieces of one mesh is
// none.
struct Surface {
  std::vector<float> positions;  // three per copy
  std::vector<unsigned> indices;
  std::vector<size_t> familyOf;        // per copy: its family
  std::vector<size_t> meshOf;          // per copy: its mesh in the model
  std::vector<unsigned> vertexOf;      // per copy: the vertex of that mesh it keeps
  std::vector<unsigned char> groupOf;  // per copy: the smoothing group it serves
};

// What makes two corners of a family one vertex of the surface.
struct CornerKey {
  uint32_t bits[5];  // position and texture coordinates, as stored
  unsigned char group;
  bool operator==(const CornerKey& other) const {
    return group == other.group && std::memcmp(bits, other.bits, sizeof bits) == 0;
  }
};

struct CornerKeyHash {
  size_t operator()(const CornerKey& key) const {
    uint64_t h = 1469598103934665603ull ^ key.group;
    for (const uint32_t b : key.bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

CornerKey KeyOf(const msVertex& vertex, unsigned char group) {
  CornerKey key{};
  // +0.0f makes -0 and 0 one value.
  const float values[5] = {vertex.position[0] + 0.0f, vertex.position[1] + 0.0f,
                           vertex.position[2] + 0.0f, vertex.texCoords[0] + 0.0f,
                           vertex.texCoords[1] + 0.0f};
  std::memcpy(key.bits, values, sizeof key.bits);
  key.group = group;
  return key;
}

using CopyMap = std::unordered_map<CornerKey, unsigned, CornerKeyHash>;

void AddMesh(const msMesh& mesh, size_t meshIndex, size_t family, CopyMap& copyOf,
             Surface& surface) {
  for (const msTriangle& triangle : mesh.triangles) {
    for (const unsigned short corner : triangle.corners) {
      const msVertex& vertex = mesh.vertices[corner];
      const auto found = copyOf.emplace(KeyOf(vertex, triangle.smoothingGroup),
                                        static_cast<unsigned>(surface.meshOf.size()));
      if (found.second) {
        surface.positions.insert(surface.positions.end(), vertex.position, vertex.position + 3);
        surface.familyOf.push_back(family);
        surface.meshOf.push_back(meshIndex);
        surface.vertexOf.push_back(corner);
        surface.groupOf.push_back(triangle.smoothingGroup);
      }
      surface.indices.push_back(found.first->second);
    }
  }
}

// A mesh's vertex, by the mesh's number in the model.
using MeshVertex = std::pair<size_t, unsigned>;

// The meshes of one family made of `kept` (indices into `surface`): each
// triangle with the group of its copies, the vertices it uses (those of
// every mesh of the family, the first mesh's first), and the name and
// material of `first`. One mesh while `maxVertices` hold them all, its
// vertices in their order; otherwise pieces of the triangles in order, each
// ending where one more triangle would take it past `maxVertices`, its
// vertices in the order its triangles first use them.
std::vector<msMesh> Rebuild(const msModel& model, const msMesh& first,
                            const std::vector<unsigned>& kept, const Surface& surface,
                            size_t maxVertices) {
  std::vector<MeshVertex> used;
  used.reserve(kept.size());
  for (const unsigned copy : kept) used.emplace_back(surface.meshOf[copy], surface.vertexOf[copy]);
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  // A kept corner's number in `used`.
  std::vector<uint32_t> corners(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const MeshVertex vertex{surface.meshOf[kept[i]], surface.vertexOf[kept[i]]};
    corners[i] =
        static_cast<uint32_t>(std::lower_bound(used.begin(), used.end(), vertex) - used.begin());
  }
  const auto vertexOf = [&](uint32_t v) -> const msVertex& {
    return model.meshes[used[v].first].vertices[used[v].second];
  };

  std::vector<msMesh> meshes;
  const size_t triangles = kept.size() / 3;
  if (used.size() <= maxVertices) {
    msMesh& mesh = meshes.emplace_back();
    mesh.name = first.name;
    mesh.materialIndex = first.materialIndex;
    mesh.vertices.reserve(used.size());
    for (uint32_t v = 0; v < used.size(); ++v) mesh.vertices.push_back(vertexOf(v));
    mesh.triangles.resize(triangles);
    for (size_t t = 0; t < triangles; ++t) {
      for (size_t c = 0; c < 3; ++c) {
        mesh.triangles[t].corners[c] = static_cast<unsigned short>(corners[3 * t + c]);
      }
      mesh.triangles[t].smoothingGroup = surface.groupOf[kept[3 * t]];
    }
    return meshes;
  }

  // A vertex's number in the current piece, valid where its stamp is the
  // piece's.
  std::vector<uint32_t> local(used.size()), stamp(used.size(), 0);
  uint32_t pieceStamp = 0;
  msMesh* piece = nullptr;
  for (size_t t = 0; t < triangles; ++t) {
    const uint32_t* triangle = corners.data() + 3 * t;
    size_t needed = 0;
    if (piece != nullptr) {
      for (size_t c = 0; c < 3; ++c) needed += stamp[triangle[c]] != pieceStamp;
    }
    if (piece == nullptr || piece->vertices.size() + needed > maxVertices) {
      piece = &meshes.emplace_back();
      piece->name = first.name;
      piece->materialIndex = first.materialIndex;
      ++pieceStamp;
    }
    msTriangle& into = piece->triangles.emplace_back();
    for (size_t c = 0; c < 3; ++c) {
      const uint32_t v = triangle[c];
      if (stamp[v] != pieceStamp) {
        stamp[v] = pieceStamp;
        local[v] = static_cast<uint32_t>(piece->vertices.size());
        piece->vertices.push_back(vertexOf(v));
      }
      into.corners[c] = static_cast<unsigned short>(local[v]);
    }
    into.smoothingGroup = surface.groupOf[kept[3 * t]];
  }
  return meshes;
}

// The positions of the reduced surface where one position has several
// copies, by what splits it (a position may count under several kinds).
SeamVertices CountSeamVertices(const std::vector<unsigned>& kept, const Surface& surface) {
  // Each copy used once, by its position (as stored, -0 as 0), family and
  // group, in that order.
  struct Copy {
    float position[3];
    size_t family;
    unsigned char group;
    auto Key() const {
      return std::make_tuple(position[0], position[1], position[2], family, group);
    }
  };
  std::vector<bool> used(surface.meshOf.size(), false);
  for (const unsigned copy : kept) used[copy] = true;
  std::vector<Copy> copies;
  for (unsigned c = 0; c < used.size(); ++c) {
    if (!used[c]) continue;
    const float* p = surface.positions.data() + 3 * size_t{c};
    copies.push_back(
        {{p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f}, surface.familyOf[c], surface.groupOf[c]});
  }
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.Key() < b.Key(); });
  const auto samePosition = [](const Copy& a, const Copy& b) {
    return a.position[0] == b.position[0] && a.position[1] == b.position[1] &&
           a.position[2] == b.position[2];
  };
  SeamVertices seams;
  for (size_t begin = 0; begin < copies.size();) {
    size_t end = begin + 1;
    while (end < copies.size() && samePosition(copies[end], copies[begin])) ++end;
    bool material = false, hard = false, uv = false;
    for (size_t i = begin + 1; i < end; ++i) {
      const Copy &a = copies[i - 1], &b = copies[i];
      if (a.family != b.family) {
        material = true;
      } else if (a.group != b.group) {
        hard = true;
      } else {
        uv = true;  // one family and group: only the texture coordinates differ
      }
    }
    seams.materialBorders += material;
    seams.hardEdges += hard;
    seams.uvSeams += uv;
    seams.onSeams += material || hard || uv;
    ++seams.positions;
    begin = end;
  }
  return seams;
}

// A triangle's corners turned so that the lowest comes first: the same
// triangle, with the same winding, gives the same three.
std::array<unsigned, 3> Turned(const unsigned* corners) {
  const size_t first = corners[1] < corners[0] ? (corners[2] < corners[1] ? 2 : 1)
                                               : (corners[2] < corners[0] ? 2 : 0);
  return {corners[first], corners[(first + 1) % 3], corners[(first + 2) % 3]};
}

struct TurnedHash {
  size_t operator()(const std::array<unsigned, 3>& t) const {
    uint64_t h = 1469598103934665603ull;
    for (const unsigned c : t) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

// The largest distance between the surface before (`surface`) and after
// (`kept`, over the same vertices), both ways, as a fraction of the model's
// size (the simplifier's measure of it). A triangle found on both sides is
// as far from the other side as nothing; only the triangles that went are
// sampled against what is left, and only those that came against what was.
double MeasuredDistance(const Surface& surface, const std::vector<unsigned>& kept) {
  // The kept triangles, and whether each was there before.
  std::unordered_map<std::array<unsigned, 3>, bool, TurnedHash> keptTriangles;
  for (size_t i = 0; i < kept.size(); i += 3) keptTriangles.emplace(Turned(&kept[i]), false);
  std::vector<unsigned> went, came;
  for (size_t i = 0; i < surface.indices.size(); i += 3) {
    const auto found = keptTriangles.find(Turned(&surface.indices[i]));
    if (found != keptTriangles.end()) {
      found->second = true;
    } else {
      went.insert(went.end(), &surface.indices[i], &surface.indices[i] + 3);
    }
  }
  for (size_t i = 0; i < kept.size(); i += 3) {
    if (!keptTriangles.at(Turned(&kept[i]))) came.insert(came.end(), &kept[i], &kept[i] + 3);
  }
  // Points in proportion to the surface, a sixteenth of its triangles each
  // way, so that measuring takes a share of the simplifier's time on any
  // size of mesh.
  const size_t samples =
      std::clamp<size_t>(surface.indices.size() / 48, kDistanceSamples / 4, kDistanceSamples);
  const float* positions = surface.positions.data();
  const double distance = std::max(
      LargestDistance({positions, went.data(), went.size()}, {positions, kept.data(), kept.size()},
                      samples),
      LargestDistance({positions, came.data(), came.size()},
                      {positions, surface.indices.data(), surface.indices.size()}, samples));
  const float size = meshopt_simplifyScale(positions, surface.meshOf.size(), 3 * sizeof(float));
  return size > 0.0f && std::isfinite(distance) ? distance / size : 0.0;
}

}  // namespace

Outcome SimplifyRenderMeshes(msModel& model, const Budget& budget) {
  Outcome outcome;
  Surface surface;
  // Each simplified mesh's family, by name and material, numbered in the
  // order of their first meshes; -1 for a mesh left as it is.
  std::vector<long> familyOf(model.meshes.size(), -1);
  std::map<std::pair<std::string, int>, size_t> families;
  std::vector<CopyMap> copiesOf;
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const msMesh& mesh = model.meshes[m];
    if (ase::IsCollisionMeshName(mesh.name.c_str())) continue;
    outcome.trianglesBefore += static_cast<long long>(mesh.triangles.size());
    if (!CornersInRange(mesh)) continue;
    const size_t family =
        families.emplace(std::make_pair(mesh.name, mesh.materialIndex), families.size())
            .first->second;
    if (family == copiesOf.size()) copiesOf.emplace_back();
    familyOf[m] = static_cast<long>(family);
    AddMesh(mesh, m, family, copiesOf[family], surface);
  }
  copiesOf.clear();
  outcome.trianglesAfter = outcome.trianglesBefore;
  if (budget.maxTriangles >= 0 && outcome.trianglesBefore <= budget.maxTriangles) return outcome;
  if (surface.indices.empty()) return outcome;

  // The triangles outside the surface count against the budget too.
  const long long surfaceTriangles = static_cast<long long>(surface.indices.size() / 3);
  const long long outside = outcome.trianglesBefore - surfaceTriangles;
  const long long target =
      budget.maxTriangles < 0 ? 0 : std::max(0LL, budget.maxTriangles - outside);
  std::vector<unsigned> kept(surface.indices.size());
  float error = 0.0f;
  const size_t keptCount = meshopt_simplify(
      kept.data(), surface.indices.data(), surface.indices.size(), surface.positions.data(),
      surface.meshOf.size(), 3 * sizeof(float), static_cast<size_t>(target) * 3,
      static_cast<float>(budget.maxError), 0, &error);
  kept.resize(keptCount);
  outcome.errorReached = error;

  outcome.distanceMeasured = MeasuredDistance(surface, kept);
  outcome.seams = CountSeamVertices(kept, surface);

  // The kept triangles, by family (a triangle's copies all belong to one:
  // the simplifier only joins vertices along edges).
  std::vector<std::vector<unsigned>> keptOf(families.size());
  for (size_t i = 0; i < kept.size(); i += 3) {
    auto& into = keptOf[surface.familyOf[kept[i]]];
    into.insert(into.end(), kept.begin() + static_cast<long>(i),
                kept.begin() + static_cast<long>(i) + 3);
  }
  std::vector<msMesh> meshes;
  std::vector<bool> rebuilt(families.size(), false);
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    if (familyOf[m] < 0) {
      meshes.push_back(std::move(model.meshes[m]));
      continue;
    }
    const size_t family = static_cast<size_t>(familyOf[m]);
    if (rebuilt[family]) continue;
    rebuilt[family] = true;
    if (keptOf[family].empty()) {
      ++outcome.meshesEmptied;
      continue;
    }
    for (msMesh& piece :
         Rebuild(model, model.meshes[m], keptOf[family], surface, budget.maxMeshVertices)) {
      meshes.push_back(std::move(piece));
    }
  }
  model.meshes = std::move(meshes);
  outcome.trianglesAfter = outside + static_cast<long long>(kept.size() / 3);
  outcome.countMissed = budget.maxTriangles >= 0 && outcome.trianglesAfter > budget.maxTriangles;
  return outcome;
}

}  // namespace simplify
