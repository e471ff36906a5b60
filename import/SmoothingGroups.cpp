#include "SmoothingGroups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MeshNormals.h"
#include "VectorAngle.h"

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

struct Key3 {
  uint32_t a, b, c;
  bool operator==(const Key3& other) const { return a == other.a && b == other.b && c == other.c; }
  bool operator<(const Key3& other) const {
    if (a != other.a) return a < other.a;
    if (b != other.b) return b < other.b;
    return c < other.c;
  }
};

Key3 KeyOf(const float (&v)[3]) { return Key3{KeyBits(v[0]), KeyBits(v[1]), KeyBits(v[2])}; }

// Union-find over triangle numbers. Each set's root is its smallest member,
// so patches come out numbered in the order of their first triangles.
class DisjointSets {
 public:
  explicit DisjointSets(uint32_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), uint32_t{0});
  }
  uint32_t Find(uint32_t x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void Join(uint32_t a, uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<uint32_t> parent_;
};

// The meshes seen as one: their vertices in a row, and each triangle's
// corners as numbers in that row.
struct MergedMeshes {
  std::vector<const msVertex*> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;
};

MergedMeshes Merge(const std::vector<msMesh*>& meshes) {
  MergedMeshes merged;
  size_t vertexCount = 0;
  size_t triangleCount = 0;
  for (const msMesh* mesh : meshes) {
    vertexCount += mesh->vertices.size();
    triangleCount += mesh->triangles.size();
  }
  merged.vertices.reserve(vertexCount);
  merged.triangles.reserve(triangleCount);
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
// normals). An open-addressing table of the position bits, in one block.
std::vector<uint32_t> NumberPositions(const MergedMeshes& mesh, uint32_t& positionCount) {
  struct Slot {
    Key3 key;
    uint32_t id;  // kEmpty when unused
  };
  constexpr uint32_t kEmpty = UINT32_MAX;
  // Sized for the places a closed surface has, about half as many as its
  // triangles (and no more than the vertices), at most three quarters full;
  // doubled should there be more. Sizing for every vertex would clear four
  // times the memory where, as in an STL file, each corner is a vertex.
  const size_t expected = std::min(mesh.vertices.size(), mesh.triangles.size() / 2 + 16);
  size_t capacity = 16;
  while (3 * capacity < 4 * expected) capacity *= 2;
  std::vector<Slot> slots(capacity, Slot{{0, 0, 0}, kEmpty});
  size_t mask = capacity - 1;
  const auto home = [&](const Key3& key) {
    uint64_t h = (uint64_t{key.a} * 0x9e3779b97f4a7c15ull) ^
                 (uint64_t{key.b} * 0xc2b2ae3d27d4eb4full) ^
                 (uint64_t{key.c} * 0x165667b19e3779f9ull);
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return static_cast<size_t>(h) & mask;
  };
  // The table is larger than the caches: each vertex's slot is asked for a
  // few vertices ahead, so that the wait for memory overlaps the work.
  constexpr size_t kAhead = 8;
  std::vector<uint32_t> positionIds(mesh.vertices.size());
  positionCount = 0;
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    if (v + kAhead < mesh.vertices.size()) {
      __builtin_prefetch(&slots[home(KeyOf(mesh.vertices[v + kAhead]->position))]);
    }
    const Key3 key = KeyOf(mesh.vertices[v]->position);
    size_t i = home(key);
    while (slots[i].id != kEmpty && !(slots[i].key == key)) i = (i + 1) & mask;
    if (slots[i].id != kEmpty) {
      positionIds[v] = slots[i].id;
    } else {
      positionIds[v] = positionCount;
      slots[i] = Slot{key, positionCount++};
      if (4 * size_t{positionCount} > 3 * capacity) {
        // Twice the slots, each place moved to its home there.
        std::vector<Slot> grown(2 * capacity, Slot{{0, 0, 0}, kEmpty});
        capacity *= 2;
        mask = capacity - 1;
        for (const Slot& slot : slots) {
          if (slot.id == kEmpty) continue;
          size_t j = home(slot.key);
          while (grown[j].id != kEmpty) j = (j + 1) & mask;
          grown[j] = slot;
        }
        slots.swap(grown);
      }
    }
  }
  return positionIds;
}

// The corners of all triangles grouped by position: the corners (3 t + k for
// corner k of triangle t) at position p are corners[offsets[p]] up to
// corners[offsets[p + 1]], in triangle order. A counting sort, linear in the
// corners.
struct CornersByPosition {
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> corners;
};

CornersByPosition GroupCorners(const MergedMeshes& mesh, const std::vector<uint32_t>& positionIds,
                               uint32_t positionCount) {
  CornersByPosition grouped;
  grouped.offsets.assign(size_t{positionCount} + 1, 0);
  for (const auto& triangle : mesh.triangles) {
    for (uint32_t k : triangle) ++grouped.offsets[positionIds[k] + 1];
  }
  std::partial_sum(grouped.offsets.begin(), grouped.offsets.end(), grouped.offsets.begin());
  grouped.corners.resize(mesh.triangles.size() * 3);
  std::vector<uint32_t> next(grouped.offsets.begin(), grouped.offsets.end() - 1);
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (uint32_t k = 0; k < 3; ++k) {
      grouped.corners[next[positionIds[mesh.triangles[t][k]]]++] = static_cast<uint32_t>(3 * t + k);
    }
  }
  return grouped;
}

// Normals closer than half a degree count as equal. Rounding alone moves a
// normal by far less: one stored with four decimals is off by at most
// 0.0001 per component (under 0.01 degrees), and a transform applied to each
// copy of a seam vertex in single precision by about 1e-5 degrees. Shading
// cannot show a crease of half a degree, while a modeller's hard edges, and
// the 80 degrees up to which normals made up here are smoothed, are many
// degrees wide: the two sides of a real edge are never taken for one.
const double kSameNormalDegrees = 0.5;

// The normal of one corner at a position: its bits, its direction (when it
// has one) and whose it is.
struct CornerNormal {
  Key3 bits;
  double x, y, z;  // unit length when `direction`
  bool direction;
  uint32_t triangle;
};

// Two normals of distinct bits that both have a direction count as one when
// their x differ by at most the chord of kSameNormalDegrees (which any two
// that close must) and their cosine is at least that angle's.
struct NearTest {
  double minCosine;
  double chord;
  bool operator()(const CornerNormal& a, const CornerNormal& b) const {
    return std::fabs(b.x - a.x) <= chord && a.x * b.x + a.y * b.y + a.z * b.z >= minCosine;
  }
};

// Joins the triangles of the normals at one position that are the same or
// near (see NearTest). A few normals are each compared with the distinct
// ones before them; a crowded corner is sorted, by bits to join equal ones,
// then by x, so that each direction is compared only with the few after it
// that can be near.
void JoinNormalsAtPosition(std::vector<CornerNormal>& normals, const NearTest& near,
                           DisjointSets& sets) {
  const size_t n = normals.size();
  if (n <= 16) {
    size_t distinct = 0;  // normals[0 .. distinct): one of each bits seen so far
    for (size_t i = 0; i < n; ++i) {
      const CornerNormal normal = normals[i];
      size_t d = 0;
      while (d < distinct && !(normals[d].bits == normal.bits)) ++d;
      if (d < distinct) {
        sets.Join(normals[d].triangle, normal.triangle);  // the very same normal
        continue;
      }
      if (normal.direction) {
        for (d = 0; d < distinct; ++d) {
          if (normals[d].direction && near(normals[d], normal)) {
            sets.Join(normals[d].triangle, normal.triangle);
          }
        }
      }
      normals[distinct++] = normal;
    }
    return;
  }
  std::sort(normals.begin(), normals.end(),
            [](const CornerNormal& a, const CornerNormal& b) { return a.bits < b.bits; });
  size_t distinct = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && normals[i].bits == normals[i - 1].bits) {
      sets.Join(normals[i - 1].triangle, normals[i].triangle);  // the very same normal
      continue;
    }
    if (normals[i].direction) normals[distinct++] = normals[i];
  }
  normals.resize(distinct);
  std::sort(normals.begin(), normals.end(),
            [](const CornerNormal& a, const CornerNormal& b) { return a.x < b.x; });
  for (size_t i = 0; i < normals.size(); ++i) {
    for (size_t j = i + 1; j < normals.size() && normals[j].x - normals[i].x <= near.chord; ++j) {
      if (near(normals[i], normals[j])) sets.Join(normals[i].triangle, normals[j].triangle);
    }
  }
}

// The triangles whose patches come from the angle between faces, with each
// one's own normal: unit length where it has area, by the winding of its
// corners.
struct FaceNormals {
  bool any = false;           // some triangle is taken by angle; else the vectors are empty
  std::vector<bool> byAngle;  // per triangle
  std::vector<bool> hasArea;  // per triangle taken by angle
  std::vector<std::array<double, 3>> normals;  // per triangle taken by angle, unit length or 0
  double creaseCosine = 1.0;                   // faces closer than this cosine are smooth
};

// Twice the triangle's area times its unit normal, in double precision.
std::array<double, 3> AreaNormal(const MergedMeshes& mesh, uint32_t t) {
  const float* p[3];
  for (size_t k = 0; k < 3; ++k) p[k] = mesh.vertices[mesh.triangles[t][k]]->position;
  const double e1[3] = {double{p[1][0]} - p[0][0], double{p[1][1]} - p[0][1],
                        double{p[1][2]} - p[0][2]};
  const double e2[3] = {double{p[2][0]} - p[0][0], double{p[2][1]} - p[0][1],
                        double{p[2][2]} - p[0][2]};
  return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
          e1[0] * e2[1] - e1[1] * e2[0]};
}

// The angle of a triangle's corner (3 t + k), in radians.
double CornerAngle(const MergedMeshes& mesh, uint32_t corner) {
  const std::array<uint32_t, 3>& triangle = mesh.triangles[corner / 3];
  const float* at = mesh.vertices[triangle[corner % 3]]->position;
  const float* p = mesh.vertices[triangle[(corner + 1) % 3]]->position;
  const float* q = mesh.vertices[triangle[(corner + 2) % 3]]->position;
  const double u[3] = {double{p[0]} - at[0], double{p[1]} - at[1], double{p[2]} - at[2]};
  const double v[3] = {double{q[0]} - at[0], double{q[1]} - at[1], double{q[2]} - at[2]};
  const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  return VectorAngle(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                     u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
}

// The triangles that `crease` takes by angle, and their normals; none
// without a rule.
FaceNormals FaceNormalsFor(const std::vector<msMesh*>& meshes, const MergedMeshes& mesh,
                           const CreaseRule* crease) {
  FaceNormals faces;
  if (crease == nullptr) return faces;
  faces.byAngle.assign(mesh.triangles.size(), false);
  size_t t = 0;
  for (const msMesh* each : meshes) {
    const bool byAngle = crease->everyMesh || HasOnlyFaceNormals(*each);
    for (size_t i = 0; i < each->triangles.size(); ++i) faces.byAngle[t++] = byAngle;
    faces.any = faces.any || (byAngle && !each->triangles.empty());
  }
  if (!faces.any) return faces;
  static const double pi = std::acos(-1.0);
  faces.creaseCosine = std::cos(std::clamp(crease->degrees, 0.0, 180.0) * pi / 180.0);
  faces.hasArea.assign(mesh.triangles.size(), false);
  faces.normals.resize(mesh.triangles.size());
  for (uint32_t f = 0; f < mesh.triangles.size(); ++f) {
    if (!faces.byAngle[f]) continue;
    std::array<double, 3> n = AreaNormal(mesh, f);
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    faces.hasArea[f] = length > 0.0 && std::isfinite(length);
    faces.normals[f] = faces.hasArea[f]
                           ? std::array<double, 3>{n[0] / length, n[1] / length, n[2] / length}
                           : std::array<double, 3>{0.0, 0.0, 0.0};
  }
  return faces;
}

// Joins the triangles taken by angle (`faces.byAngle`) that share an edge
// and meet at less than the crease angle. Each edge is looked at from its
// lower-numbered position p: the corners at p name the other two positions
// of their triangles, and two triangles naming the same higher position
// share the edge to it. A later triangle on an edge is compared with the
// first one there, so an edge of three or more faces costs no more than
// its faces.
void JoinAcrossSmoothEdges(const MergedMeshes& mesh, const std::vector<uint32_t>& positionIds,
                           const CornersByPosition& grouped, const FaceNormals& faces,
                           DisjointSets& sets) {
  struct EdgeEnd {
    uint32_t other;  // the edge's other position, above p
    uint32_t triangle;
  };
  const auto smooth = [&](uint32_t a, uint32_t b) {
    const std::array<double, 3>& n = faces.normals[a];
    const std::array<double, 3>& m = faces.normals[b];
    return faces.hasArea[a] && faces.hasArea[b] &&
           n[0] * m[0] + n[1] * m[1] + n[2] * m[2] > faces.creaseCosine;
  };
  std::vector<EdgeEnd> ends;
  for (size_t p = 0; p + 1 < grouped.offsets.size(); ++p) {
    ends.clear();
    for (uint32_t i = grouped.offsets[p]; i < grouped.offsets[p + 1]; ++i) {
      const uint32_t corner = grouped.corners[i];
      const uint32_t t = corner / 3;
      if (!faces.byAngle[t]) continue;
      for (uint32_t step = 1; step <= 2; ++step) {
        const uint32_t other = positionIds[mesh.triangles[t][(corner % 3 + step) % 3]];
        if (other > p) ends.push_back(EdgeEnd{other, t});
      }
    }
    if (ends.size() <= 32) {
      for (size_t i = 1; i < ends.size(); ++i) {
        size_t first = 0;
        while (first < i && ends[first].other != ends[i].other) ++first;
        if (first < i && smooth(ends[first].triangle, ends[i].triangle)) {
          sets.Join(ends[first].triangle, ends[i].triangle);
        }
      }
      continue;
    }
    // A crowded position (the tip of a fine cone): its edges sorted by
    // their other end, in triangle order within each.
    std::sort(ends.begin(), ends.end(), [](const EdgeEnd& a, const EdgeEnd& b) {
      return a.other != b.other ? a.other < b.other : a.triangle < b.triangle;
    });
    size_t first = 0;
    for (size_t i = 1; i < ends.size(); ++i) {
      if (ends[i].other != ends[first].other) {
        first = i;
      } else if (smooth(ends[first].triangle, ends[i].triangle)) {
        sets.Join(ends[first].triangle, ends[i].triangle);
      }
    }
  }
}

// Smooth patches: triangles joined wherever two of them have a corner at
// the same position with the same normal, or one within kSameNormalDegrees;
// those taken by angle (see CreaseRule) only across their smooth edges.
// Returns each triangle's patch, numbered from 0; `patchCount` receives the
// number of patches.
std::vector<uint32_t> FindPatches(const MergedMeshes& mesh,
                                  const std::vector<uint32_t>& positionIds,
                                  const CornersByPosition& grouped, const FaceNormals& faces,
                                  uint32_t& patchCount) {
  static const double pi = std::acos(-1.0);
  const NearTest near{std::cos(kSameNormalDegrees * pi / 180.0),
                      2.0 * std::sin(kSameNormalDegrees * pi / 360.0)};
  const uint32_t triangleCount = static_cast<uint32_t>(mesh.triangles.size());
  DisjointSets sets(triangleCount);
  std::vector<CornerNormal> normals;
  for (size_t p = 0; p + 1 < grouped.offsets.size(); ++p) {
    normals.clear();
    uint32_t lastVertex = UINT32_MAX;
    for (uint32_t i = grouped.offsets[p]; i < grouped.offsets[p + 1]; ++i) {
      const uint32_t corner = grouped.corners[i];
      const uint32_t t = corner / 3;
      if (faces.any && faces.byAngle[t]) continue;  // joined by its edges below
      const uint32_t vertex = mesh.triangles[t][corner % 3];
      // Mostly the corners at a position are one vertex, or share its
      // normal: such a corner's triangle joins that of the last normal at
      // once, and its normal is neither read nor compared again.
      if (vertex == lastVertex) {
        sets.Join(normals.back().triangle, t);
        continue;
      }
      lastVertex = vertex;
      const float(&n)[3] = mesh.vertices[vertex]->normal;
      const Key3 bits = KeyOf(n);
      if (!normals.empty() && normals.back().bits == bits) {
        sets.Join(normals.back().triangle, t);
        continue;
      }
      const double x = n[0], y = n[1], z = n[2];
      const double length = std::sqrt(x * x + y * y + z * z);
      // Without a direction a normal is only equal to itself.
      const bool direction = length > 0.0 && std::isfinite(length);
      normals.push_back(direction ? CornerNormal{bits, x / length, y / length, z / length, true, t}
                                  : CornerNormal{bits, 0.0, 0.0, 0.0, false, t});
    }
    JoinNormalsAtPosition(normals, near, sets);
  }
  if (faces.any) JoinAcrossSmoothEdges(mesh, positionIds, grouped, faces, sets);
  std::vector<uint32_t> patchOf(triangleCount);
  patchCount = 0;
  for (uint32_t t = 0; t < triangleCount; ++t) {
    const uint32_t root = sets.Find(t);
    patchOf[t] = root == t ? patchCount++ : patchOf[root];
  }
  return patchOf;
}

// Pairs of patches that touch: that have a corner at the same position (the
// engine averages the normals of a group's faces at every shared corner, not
// only along edges). Each pair once or more under the later patch of the two,
// the only one the colouring asks about it: the earlier patches that touch
// patch p are earlier[offsets[p]] up to earlier[offsets[p + 1]].
void FindEarlierNeighbours(const CornersByPosition& grouped, const std::vector<uint32_t>& patchOf,
                           const FaceNormals& faces, uint32_t patchCount,
                           std::vector<size_t>& offsets, std::vector<uint32_t>& earlier) {
  // The distinct patches at each position, ascending. A triangle taken by
  // angle that has no area is a patch of its own that touches none: it
  // shades nothing, so any group will do for it, and it takes none from the
  // patches around it.
  std::vector<uint32_t> usesOffsets(grouped.offsets.size(), 0);
  std::vector<uint32_t> uses;
  uses.reserve(grouped.corners.size());
  for (size_t p = 0; p + 1 < grouped.offsets.size(); ++p) {
    const size_t first = uses.size();
    for (uint32_t i = grouped.offsets[p]; i < grouped.offsets[p + 1]; ++i) {
      const uint32_t t = grouped.corners[i] / 3;
      if (faces.any && faces.byAngle[t] && !faces.hasArea[t]) continue;
      uses.push_back(patchOf[t]);
    }
    std::sort(uses.begin() + static_cast<std::ptrdiff_t>(first), uses.end());
    uses.erase(std::unique(uses.begin() + static_cast<std::ptrdiff_t>(first), uses.end()),
               uses.end());
    usesOffsets[p + 1] = static_cast<uint32_t>(uses.size());
  }

  // Patches at one position all need groups of their own; past 33 of them
  // no choice of 32 groups can do that, so each is linked only to the next
  // 32, which keeps a crowded corner from costing quadratic time.
  const auto forEachPair = [&](auto&& pair) {
    for (size_t p = 0; p + 1 < usesOffsets.size(); ++p) {
      const size_t end = usesOffsets[p + 1];
      for (size_t i = usesOffsets[p]; i < end; ++i) {
        const size_t last = std::min(end, i + 1 + kSmoothingGroupCount);
        for (size_t j = i + 1; j < last; ++j) pair(uses[j], uses[i]);
      }
    }
  };
  offsets.assign(size_t{patchCount} + 1, 0);
  forEachPair([&](uint32_t later, uint32_t) { ++offsets[later + 1]; });
  std::partial_sum(offsets.begin(), offsets.end(), offsets.begin());
  earlier.resize(offsets.back());
  std::vector<size_t> next(offsets.begin(), offsets.end() - 1);
  forEachPair([&](uint32_t later, uint32_t first) { earlier[next[later]++] = first; });
}

// A normal of the file's that is this close to its group's is the group's
// already, rounded as the file stored it: a flat side's, whose faces all
// have that normal. The facets of a finely cut curved surface are further
// from its smooth normal (a sphere of 700 rings by a quarter of a degree),
// and take it.
const double kKeptNormalDegrees = 0.05;

// Whether `a` has a direction within the angle of cosine `minCosine` of
// `b`'s, which is of unit length.
bool SameDirection(const float (&a)[3], const float (&b)[3], double minCosine) {
  const double length = std::sqrt(double{a[0]} * a[0] + double{a[1]} * a[1] + double{a[2]} * a[2]);
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  return (double{a[0]} * b[0] + double{a[1]} * b[1] + double{a[2]} * b[2]) / length >= minCosine;
}

// Gives the vertices of the triangles taken by angle the normals of their
// patches (see CreaseRule): at each position, the sum of each patch's face
// normals there, each weighted by its triangle's angle at the corner, so
// that how a flat side is cut into triangles does not turn the normal. A
// vertex takes the normal of the first patch that uses it; a triangle of
// another patch gets a copy of the vertex for its own, one copy per vertex
// and patch, while its mesh has room. A vertex whose own normal is within
// kKeptNormalDegrees of its patch's keeps it. Triangles without area set no
// normal.
void SetPatchNormals(const std::vector<msMesh*>& meshes, const MergedMeshes& mesh,
                     const CornersByPosition& grouped, const FaceNormals& faces,
                     const std::vector<uint32_t>& patchOf) {
  static const double sameCosine = std::cos(kKeptNormalDegrees * std::acos(-1.0) / 180.0);
  constexpr uint32_t kNone = UINT32_MAX;
  constexpr size_t kMeshVertexRoom = size_t{std::numeric_limits<unsigned short>::max()} + 1;
  std::vector<uint32_t> ownerPatch(mesh.vertices.size(), kNone);
  struct PatchSum {
    uint32_t patch;
    double sum[3];
    float normal[3];  // the sum made unit length, once it is whole; zero without a direction
  };
  struct Copy {
    uint32_t corner;  // 3 t + k in the merged triangles
    uint32_t patch;
    float normal[3];
  };
  std::vector<PatchSum> sums;
  std::vector<Copy> copies;
  // The sum of patch `patch` at the position: among a few, looked for in
  // turn; among many, sorted by patch and halved.
  const auto find = [&](uint32_t patch) {
    if (sums.size() <= 16) {
      size_t s = 0;
      while (s < sums.size() && sums[s].patch != patch) ++s;
      return s;
    }
    return static_cast<size_t>(
        std::lower_bound(sums.begin(), sums.end(), patch,
                         [](const PatchSum& sum, uint32_t value) { return sum.patch < value; }) -
        sums.begin());
  };
  for (size_t p = 0; p + 1 < grouped.offsets.size(); ++p) {
    sums.clear();
    for (uint32_t i = grouped.offsets[p]; i < grouped.offsets[p + 1]; ++i) {
      const uint32_t t = grouped.corners[i] / 3;
      if (faces.byAngle[t]) sums.push_back(PatchSum{patchOf[t], {0.0, 0.0, 0.0}, {}});
    }
    if (sums.empty()) continue;
    if (sums.size() > 16) {
      std::sort(sums.begin(), sums.end(),
                [](const PatchSum& x, const PatchSum& y) { return x.patch < y.patch; });
      sums.erase(
          std::unique(sums.begin(), sums.end(),
                      [](const PatchSum& x, const PatchSum& y) { return x.patch == y.patch; }),
          sums.end());
    } else {
      size_t distinct = 0;
      for (size_t i = 0; i < sums.size(); ++i) {
        size_t d = 0;
        while (d < distinct && sums[d].patch != sums[i].patch) ++d;
        if (d == distinct) sums[distinct++] = sums[i];
      }
      sums.resize(distinct);
    }
    for (uint32_t i = grouped.offsets[p]; i < grouped.offsets[p + 1]; ++i) {
      const uint32_t t = grouped.corners[i] / 3;
      if (!faces.byAngle[t]) continue;
      const double angle = CornerAngle(mesh, grouped.corners[i]);
      if (faces.hasArea[t] && std::isfinite(angle)) {
        PatchSum& sum = sums[find(patchOf[t])];
        for (size_t k = 0; k < 3; ++k) sum.sum[k] += angle * faces.normals[t][k];
      }
    }
    for (PatchSum& sum : sums) {
      const double length =
          std::sqrt(sum.sum[0] * sum.sum[0] + sum.sum[1] * sum.sum[1] + sum.sum[2] * sum.sum[2]);
      if (length > 0.0 && std::isfinite(length)) {
        for (int k = 0; k < 3; ++k) sum.normal[k] = static_cast<float>(sum.sum[k] / length);
      }
    }
    for (uint32_t i = grouped.offsets[p]; i < grouped.offsets[p + 1]; ++i) {
      const uint32_t corner = grouped.corners[i];
      const uint32_t t = corner / 3;
      // A triangle without area shows nothing, and leaves its corners'
      // normals to the triangles that do.
      if (!faces.byAngle[t] || !faces.hasArea[t]) continue;
      const float(&normal)[3] = sums[find(patchOf[t])].normal;
      const uint32_t v = mesh.triangles[t][corner % 3];
      if (ownerPatch[v] == kNone) {
        ownerPatch[v] = patchOf[t];
        // A normal of the file's that is the group's already (a flat
        // side's) stays as the file has it, to the last bit.
        float(&own)[3] = const_cast<msVertex*>(mesh.vertices[v])->normal;
        if (!SameDirection(own, normal, sameCosine)) std::memcpy(own, normal, sizeof normal);
      } else if (ownerPatch[v] != patchOf[t]) {
        copies.push_back(Copy{corner, patchOf[t], {normal[0], normal[1], normal[2]}});
      }
    }
  }
  if (copies.empty()) return;
  // The copies are made once every normal is set: a mesh's vertices move
  // when it grows.
  std::vector<size_t> firstTriangle;  // of each mesh, in the merged triangles
  size_t triangles = 0;
  for (const msMesh* each : meshes) {
    firstTriangle.push_back(triangles);
    triangles += each->triangles.size();
  }
  std::unordered_map<uint64_t, unsigned short> copyOf;  // vertex and patch, in one mesh
  size_t copyMesh = SIZE_MAX;
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.corner < b.corner; });
  for (const Copy& copy : copies) {
    const size_t t = copy.corner / 3;
    const size_t m =
        static_cast<size_t>(std::upper_bound(firstTriangle.begin(), firstTriangle.end(), t) -
                            firstTriangle.begin() - 1);
    if (m != copyMesh) {
      copyOf.clear();
      copyMesh = m;
    }
    msMesh& to = *meshes[m];
    unsigned short& index = to.triangles[t - firstTriangle[m]].corners[copy.corner % 3];
    const uint64_t key = (uint64_t{index} << 32) | copy.patch;
    const auto found = copyOf.find(key);
    if (found != copyOf.end()) {
      index = found->second;
    } else if (to.vertices.size() < kMeshVertexRoom) {
      msVertex vertex = to.vertices[index];
      std::memcpy(vertex.normal, copy.normal, sizeof vertex.normal);
      to.vertices.push_back(vertex);
      index = static_cast<unsigned short>(to.vertices.size() - 1);
      copyOf.emplace(key, index);
    }
  }
}

// Joins the vertices of `mesh` that are alike to the bit (position,
// texture coordinates, bone and normal), the first of each kind standing
// for the rest in their order, and drops the others: corners that the
// group normals made alike become one vertex, as the import joins those
// that came alike from the file.
void JoinAlikeVertices(msMesh& mesh) {
  // A vertex is nine 32-bit words with no room between them, so its bytes
  // are its key.
  static_assert(sizeof(msVertex) == 9 * sizeof(uint32_t), "msVertex has padding");
  const auto hash = [](const msVertex& vertex) {
    uint32_t words[9];
    std::memcpy(words, &vertex, sizeof words);
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (uint32_t word : words) h = (h ^ word) * 0x100000001b3ull;
    return h ^ (h >> 29);
  };
  // Open addressing, at most half full: in each slot the number plus one
  // (0 for none) of a kept vertex.
  const size_t count = mesh.vertices.size();
  size_t slotCount = 16;
  while (slotCount < 2 * count) slotCount *= 2;
  const size_t mask = slotCount - 1;
  std::vector<uint32_t> slots(slotCount, 0);
  std::vector<unsigned short> joinedOf(count);
  std::vector<msVertex> kept;
  kept.reserve(count);
  for (size_t v = 0; v < count; ++v) {
    const msVertex& vertex = mesh.vertices[v];
    size_t slot = static_cast<size_t>(hash(vertex)) & mask;
    while (slots[slot] != 0 && std::memcmp(&kept[slots[slot] - 1], &vertex, sizeof vertex) != 0) {
      slot = (slot + 1) & mask;
    }
    if (slots[slot] == 0) {
      kept.push_back(vertex);
      slots[slot] = static_cast<uint32_t>(kept.size());
    }
    joinedOf[v] = static_cast<unsigned short>(slots[slot] - 1);
  }
  if (kept.size() == count) return;
  for (msTriangle& triangle : mesh.triangles) {
    for (unsigned short& corner : triangle.corners) corner = joinedOf[corner];
  }
  mesh.vertices = std::move(kept);
}

// Both AssignSmoothingGroups: by the normals alone without `crease`.
int Assign(const std::vector<msMesh*>& meshes, const CreaseRule* crease) {
  const MergedMeshes mesh = Merge(meshes);
  uint32_t positionCount = 0;
  const std::vector<uint32_t> positionIds = NumberPositions(mesh, positionCount);
  const CornersByPosition grouped = GroupCorners(mesh, positionIds, positionCount);
  const FaceNormals faces = FaceNormalsFor(meshes, mesh, crease);
  uint32_t patchCount = 0;
  const std::vector<uint32_t> patchOf = FindPatches(mesh, positionIds, grouped, faces, patchCount);
  std::vector<size_t> offsets;
  std::vector<uint32_t> earlier;
  FindEarlierNeighbours(grouped, patchOf, faces, patchCount, offsets, earlier);

  // Greedy colouring in patch order: each patch takes the lowest group that
  // none of its coloured neighbours has; when all 32 are taken, the group
  // fewest of them have. A neighbour listed more than once counts once.
  std::vector<unsigned char> groupOf(patchCount, 0);
  std::vector<uint32_t> countedFor(patchCount, UINT32_MAX);
  int sharedGroups = 0;
  for (uint32_t p = 0; p < patchCount; ++p) {
    int neighboursWith[kSmoothingGroupCount + 1] = {};
    for (size_t i = offsets[p]; i < offsets[p + 1]; ++i) {
      const uint32_t q = earlier[i];
      if (countedFor[q] == p) continue;
      countedFor[q] = p;
      ++neighboursWith[groupOf[q]];
    }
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
  if (faces.any) {
    // Last, as it moves the meshes' vertices, which `mesh` points to.
    SetPatchNormals(meshes, mesh, grouped, faces, patchOf);
    t = 0;
    for (msMesh* each : meshes) {
      if (!each->triangles.empty() && faces.byAngle[t]) JoinAlikeVertices(*each);
      t += each->triangles.size();
    }
  }
  return sharedGroups;
}

}  // namespace

int AssignSmoothingGroups(const std::vector<msMesh*>& meshes) { return Assign(meshes, nullptr); }

int AssignSmoothingGroups(const std::vector<msMesh*>& meshes, const CreaseRule& crease) {
  return Assign(meshes, &crease);
}

}  // namespace sceneimport
