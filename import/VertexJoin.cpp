#include "VertexJoin.h"

#include <cstring>

namespace sceneimport {
namespace {

// The library's join tolerance, on the squared length of a difference.
const float kSquaredTolerance = 1e-5f * 1e-5f;

// A library vertex no triangle uses, and one that a triangle uses but that
// has not been joined yet.
const uint32_t kUnused = 0xffffffffu;
const uint32_t kUsed = 0xfffffffeu;

uint32_t PositionBits(float value) {
  const float folded = value == 0.0f ? 0.0f : value;  // -0 as 0
  uint32_t bits;
  std::memcpy(&bits, &folded, sizeof bits);
  return bits;
}

uint64_t PositionHash(const aiVector3D& p) {
  uint64_t h = PositionBits(p.x) * 0x9e3779b97f4a7c15ull;
  h = (h ^ (h >> 29) ^ PositionBits(p.y)) * 0xbf58476d1ce4e5b9ull;
  h = (h ^ (h >> 31) ^ PositionBits(p.z)) * 0x94d049bb133111ebull;
  return h ^ (h >> 32);
}

bool SamePosition(const aiVector3D& a, const aiVector3D& b) {
  return PositionBits(a.x) == PositionBits(b.x) && PositionBits(a.y) == PositionBits(b.y) &&
         PositionBits(a.z) == PositionBits(b.z);
}

// Not farther apart than the tolerance; a difference that is not a number
// is not taken as farther, as in the library's join.
bool Close(const aiVector3D& a, const aiVector3D& b) {
  const aiVector3D d = a - b;
  return !(d.x * d.x + d.y * d.y + d.z * d.z > kSquaredTolerance);
}

}  // namespace

JoinedMesh JoinVertices(const aiMesh& mesh, const std::vector<int>& boneOf) {
  JoinedMesh joined;
  const unsigned vertexCount = mesh.mNumVertices;
  const aiVector3D* positions = mesh.mVertices;
  const aiVector3D* normals = mesh.mNormals;
  const aiVector3D* texCoords = mesh.mTextureCoords[0];
  const bool bones = !boneOf.empty();

  // Which library vertex each one becomes; first only which ones are used.
  std::vector<uint32_t> joinedOf(vertexCount, kUnused);
  size_t triangleCount = 0;
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices == 1) ++joined.points;
    if (face.mNumIndices == 2) ++joined.lines;
    if (face.mNumIndices != 3) continue;
    ++triangleCount;
    for (int k = 0; k < 3; ++k) joinedOf[face.mIndices[k]] = kUsed;
  }
  size_t usedCount = 0;
  for (unsigned v = 0; v < vertexCount; ++v) usedCount += joinedOf[v] == kUsed;

  {
    // Open addressing over the joined vertices: in each slot the joined
    // vertex's number plus one (0 for an empty slot) below the high half of
    // its position's hash, so that a vertex at another place is passed over
    // without reading it. At most half full.
    size_t slotCount = 16;
    while (slotCount < 2 * usedCount) slotCount *= 2;
    const size_t mask = slotCount - 1;
    std::vector<uint64_t> slots(slotCount, 0);
    joined.sources.reserve(usedCount);
    // The table is larger than the caches: each vertex's slot is asked for a
    // few vertices ahead, so that the wait for memory overlaps the work.
    constexpr unsigned kAhead = 8;
    for (unsigned v = 0; v < vertexCount; ++v) {
      if (v + kAhead < vertexCount) {
        __builtin_prefetch(&slots[static_cast<size_t>(PositionHash(positions[v + kAhead])) & mask]);
      }
      if (joinedOf[v] != kUsed) continue;
      const aiVector3D& position = positions[v];
      const uint64_t hash = PositionHash(position);
      const uint64_t tag = hash & 0xffffffff00000000ull;
      size_t slot = static_cast<size_t>(hash) & mask;
      uint32_t match = kUnused;
      for (; slots[slot] != 0; slot = (slot + 1) & mask) {
        if ((slots[slot] & 0xffffffff00000000ull) != tag) continue;
        const uint32_t candidate = static_cast<uint32_t>(slots[slot]) - 1;
        const uint32_t source = joined.sources[candidate];
        if (!SamePosition(positions[source], position)) continue;
        if (normals != nullptr && !Close(normals[source], normals[v])) continue;
        if (texCoords != nullptr && !Close(texCoords[source], texCoords[v])) continue;
        if (bones && boneOf[source] != boneOf[v]) continue;
        match = candidate;  // the later of several stays
      }
      if (match == kUnused) {
        match = static_cast<uint32_t>(joined.sources.size());
        joined.sources.push_back(v);
        slots[slot] = tag | (uint64_t{match} + 1);
      }
      joinedOf[v] = match;
    }
  }

  joined.corners.resize(3 * triangleCount);
  uint32_t* corner = joined.corners.data();
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3) continue;
    for (int k = 0; k < 3; ++k) *corner++ = joinedOf[face.mIndices[k]];
  }
  return joined;
}

}  // namespace sceneimport
