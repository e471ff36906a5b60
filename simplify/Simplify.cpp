#include "Simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "CollisionName.h"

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

// The render meshes as one indexed surface for the simplifier. Corners of
// one smoothing group at one position with one pair of texture coordinates
// are one vertex here, whatever their normals say (within a group the
// surface is smooth), and a vertex used by several groups is one vertex for
// each: so a group border is a seam (two vertices at one position) like a
// UV seam.
struct Surface {
  std::vector<float> positions;  // three per copy
  std::vector<unsigned> indices;
  std::vector<size_t> meshOf;          // per copy: its mesh in the model
  std::vector<unsigned> vertexOf;      // per copy: the vertex of that mesh it keeps
  std::vector<unsigned char> groupOf;  // per copy: the smoothing group it serves
};

// What makes two corners of a mesh one vertex of the surface.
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

void AddMesh(const msMesh& mesh, size_t meshIndex, Surface& surface) {
  std::unordered_map<CornerKey, unsigned, CornerKeyHash> copyOf;
  for (const msTriangle& triangle : mesh.triangles) {
    for (const unsigned short corner : triangle.corners) {
      const msVertex& vertex = mesh.vertices[corner];
      const auto found = copyOf.emplace(KeyOf(vertex, triangle.smoothingGroup),
                                        static_cast<unsigned>(surface.meshOf.size()));
      if (found.second) {
        surface.positions.insert(surface.positions.end(), vertex.position, vertex.position + 3);
        surface.meshOf.push_back(meshIndex);
        surface.vertexOf.push_back(corner);
        surface.groupOf.push_back(triangle.smoothingGroup);
      }
      surface.indices.push_back(found.first->second);
    }
  }
}

// Gives `mesh` the triangles of `kept` (indices into `surface`), each with
// the group of its copies, and only the vertices they use, in their order.
void Rebuild(msMesh& mesh, const std::vector<unsigned>& kept, const Surface& surface) {
  std::vector<int> newIndex(mesh.vertices.size(), -1);
  for (const unsigned copy : kept) newIndex[surface.vertexOf[copy]] = 0;
  std::vector<msVertex> vertices;
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    if (newIndex[v] < 0) continue;
    newIndex[v] = static_cast<int>(vertices.size());
    vertices.push_back(mesh.vertices[v]);
  }
  std::vector<msTriangle> triangles(kept.size() / 3);
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (size_t c = 0; c < 3; ++c) {
      triangles[t].corners[c] =
          static_cast<unsigned short>(newIndex[surface.vertexOf[kept[3 * t + c]]]);
    }
    triangles[t].smoothingGroup = surface.groupOf[kept[3 * t]];
  }
  mesh.vertices = std::move(vertices);
  mesh.triangles = std::move(triangles);
}

}  // namespace

Outcome SimplifyRenderMeshes(msModel& model, const Budget& budget) {
  Outcome outcome;
  Surface surface;
  std::vector<bool> simplified(model.meshes.size(), false);
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const msMesh& mesh = model.meshes[m];
    if (ase::IsCollisionMeshName(mesh.name.c_str())) continue;
    outcome.trianglesBefore += static_cast<long long>(mesh.triangles.size());
    if (!CornersInRange(mesh)) continue;
    simplified[m] = true;
    AddMesh(mesh, m, surface);
  }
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

  // The kept triangles, back into their meshes (a triangle's copies all
  // belong to one mesh: the simplifier only joins vertices along edges).
  std::vector<std::vector<unsigned>> keptOf(model.meshes.size());
  for (size_t i = 0; i < kept.size(); i += 3) {
    auto& into = keptOf[surface.meshOf[kept[i]]];
    into.insert(into.end(), kept.begin() + static_cast<long>(i),
                kept.begin() + static_cast<long>(i) + 3);
  }
  std::vector<msMesh> meshes;
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    if (simplified[m]) {
      Rebuild(model.meshes[m], keptOf[m], surface);
      if (model.meshes[m].triangles.empty()) {
        ++outcome.meshesEmptied;
        continue;
      }
    }
    meshes.push_back(std::move(model.meshes[m]));
  }
  model.meshes = std::move(meshes);
  outcome.trianglesAfter = outside + static_cast<long long>(kept.size() / 3);
  outcome.countMissed = budget.maxTriangles >= 0 && outcome.trianglesAfter > budget.maxTriangles;
  return outcome;
}

}  // namespace simplify
