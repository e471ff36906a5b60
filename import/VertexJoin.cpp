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
    // Open addressing over the distinct positions: in each slot the number
    // plus one (0 for an empty slot) of the latest joined vertex at its
    // position, below the high half of the position's hash, so that another
    // place is passed over without reading it. The joined vertices at one
    // position are chained from the latest back to the first (`earlier`),
    // and a vertex joins the latest of them that matches it, as the
    // library's join does. At most half full: sized for the used vertices,
    // or, where most corners are vertices of their own (STL files, the
    // library's OBJ), for a quarter of them, since such corners share their
    // places some six at a time, and doubled should the places be more.
    // The smaller table is what keeps such a join in the caches.
    const bool ownCorners = usedCount > 2 * triangleCount;
    const size_t room = ownCorners ? usedCount / 2 : 2 * usedCount;
    size_t slotCount = 16;
    while (slotCount < room) slotCount *= 2;
    size_t mask = slotCount - 1;
    std::vector<uint64_t> slots(slotCount, 0);
    size_t positionCount = 0;
    std::vector<uint32_t> earlier;
    earlier.reserve(usedCount);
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
      for (; slots[slot] != 0; slot = (slot + 1) & mask) {
        if ((slots[slot] & 0xffffffff00000000ull) != tag) continue;
        const uint32_t there = static_cast<uint32_t>(slots[slot]) - 1;
        if (SamePosition(positions[joined.sources[there]], position)) break;
      }
      const uint32_t latest = slots[slot] != 0 ? static_cast<uint32_t>(slots[slot]) - 1 : kUnused;
      uint32_t match = kUnused;
      for (uint32_t candidate = latest; candidate != kUnused; candidate = earlier[candidate]) {
        const uint32_t source = joined.sources[candidate];
        if (normals != nullptr && !Close(normals[source], normals[v])) continue;
        if (texCoords != nullptr && !Close(texCoords[source], texCoords[v])) continue;
        if (bones && boneOf[source] != boneOf[v]) continue;
        match = candidate;
        break;
      }
      if (match == kUnused) {
        match = static_cast<uint32_t>(joined.sources.size());
        joined.sources.push_back(v);
        earlier.push_back(latest);
        slots[slot] = tag | (uint64_t{match} + 1);
        if (latest == kUnused && 2 * ++positionCount > slotCount) {
          // Twice as many slots, each place moved to its home there.
          std::vector<uint64_t> grown(2 * slotCount, 0);
          const size_t grownMask = 2 * slotCount - 1;
          for (const uint64_t entry : slots) {
            if (entry == 0) continue;
            const uint32_t source = joined.sources[static_cast<uint32_t>(entry) - 1];
            size_t home = static_cast<size_t>(PositionHash(positions[source])) & grownMask;
            while (grown[home] != 0) home = (home + 1) & grownMask;
            grown[home] = entry;
          }
          slots.swap(grown);
          slotCount *= 2;
          mask = grownMask;
        }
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
