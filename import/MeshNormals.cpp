/*
 * Carries normals through a transform by its cofactor matrix, in single precision or, normal by
 * normal, in double; rebuilds marked normals from the triangles that share a position; and tells
 * whether a mesh's normals merely restate its faces. The last two take a triangle's normal as the
 * cross product of two edges, so the winding of the corners decides which side it points to. Only
 * the rebuilding writes to a mesh.
 */
#include "MeshNormals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace sceneimport {
namespace {

// The bits of a position, a negative zero taken as zero, as a map key.
std::array<uint32_t, 3> PositionKey(const float (&p)[3]) {
  std::array<uint32_t, 3> key;
  for (size_t k = 0; k < 3; ++k) {
    // -0.0f equals 0.0f but has another sign bit, so without this two corners at one place could
    // get different keys.
    const float value = p[k] == 0.0f ? 0.0f : p[k];
    // Compared as bits, even a NaN has a fixed place in the map's order, which float comparison
    // would not give it.
    std::memcpy(&key[k], &value, sizeof value);
  }
  return key;
}

}  // namespace

aiMatrix3x3 NormalTransform(const aiMatrix4x4& m, float& determinant) {
  const aiVector3D r0(m.a1, m.a2, m.a3);
  const aiVector3D r1(m.b1, m.b2, m.b3);
  const aiVector3D r2(m.c1, m.c2, m.c3);
  // Taking the rows in cyclic order builds the cofactors' signs into the cross products. A scale
  // of 2 along x gives the rows (1, 0, 0), (0, 2, 0), (0, 0, 2) and determinant 2, so (1, 1, 0)
  // becomes (1, 2, 0), which is not unit length.
  const aiVector3D c0 = r1 ^ r2;
  const aiVector3D c1 = r2 ^ r0;
  const aiVector3D c2 = r0 ^ r1;
  determinant = r0 * c0;
  // A mirror along x has determinant -1 and the cofactor diagonal 1, -1, -1; the sign makes it -1,
  // 1, 1.
  const float sign = determinant < 0.0f ? -1.0f : 1.0f;
  return aiMatrix3x3(sign * c0.x, sign * c0.y, sign * c0.z, sign * c1.x, sign * c1.y, sign * c1.z,
                     sign * c2.x, sign * c2.y, sign * c2.z);
}

aiVector3D NormalInDouble(const aiMatrix4x4& m, const aiVector3D& normal) {
  const double a[3][3] = {{m.a1, m.a2, m.a3}, {m.b1, m.b2, m.b3}, {m.c1, m.c2, m.c3}};
  double out[3];
  for (int i = 0; i < 3; ++i) {
    // Row i of the cofactor matrix: the cross product of the other two rows.
    const double* r = a[(i + 1) % 3];
    const double* q = a[(i + 2) % 3];
    const double c[3] = {r[1] * q[2] - r[2] * q[1], r[2] * q[0] - r[0] * q[2],
                         r[0] * q[1] - r[1] * q[0]};
    out[i] = c[0] * normal.x + c[1] * normal.y + c[2] * normal.z;
  }
  const double determinant = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                             a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  // The length carries the determinant's sign, so the divisions below scale and flip in one step.
  const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]) *
                        (determinant < 0.0 ? -1.0 : 1.0);
  // The negated comparison catches a NaN length as well as zero.
  if (!(std::fabs(length) > 0.0) || !std::isfinite(length)) return aiVector3D();
  return aiVector3D(static_cast<float>(out[0] / length), static_cast<float>(out[1] / length),
                    static_cast<float>(out[2] / length));
}

void SmoothNormalsOf(msMesh& mesh, const std::vector<bool>& broken) {
  std::map<std::array<uint32_t, 3>, std::array<double, 3>> sums;
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    // Marked vertices at one position share a sum, as emplace leaves an existing key alone.
    if (broken[v]) sums.emplace(PositionKey(mesh.vertices[v].position), std::array<double, 3>{});
  }
  for (const msTriangle& triangle : mesh.triangles) {
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = mesh.vertices[triangle.corners[k]].position;
    const double e1[3] = {double{p[1][0]} - p[0][0], double{p[1][1]} - p[0][1],
                          double{p[1][2]} - p[0][2]};
    const double e2[3] = {double{p[2][0]} - p[0][0], double{p[2][1]} - p[0][1],
                          double{p[2][2]} - p[0][2]};
    // Left unnormalized, its length is twice the triangle's area, which does the weighting: (0, 0,
    // 4) and (1, 0, 0) add up to (1, 0, 4), leaning towards the larger face.
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    for (int k = 0; k < 3; ++k) {
      const auto found = sums.find(PositionKey(mesh.vertices[triangle.corners[k]].position));
      if (found == sums.end()) continue;
      for (size_t i = 0; i < 3; ++i) found->second[i] += n[i];
    }
  }
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    if (!broken[v]) continue;
    const std::array<double, 3>& sum = sums[PositionKey(mesh.vertices[v].position)];
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (size_t i = 0; i < 3; ++i) {
      // A sum that is zero, infinite or NaN, say from a corner without a finite position, ends as
      // a zero normal.
      const double unit = length > 0.0 && std::isfinite(length) ? sum[i] / length : 0.0;
      mesh.vertices[v].normal[i] = static_cast<float>(unit);
    }
  }
}

bool HasOnlyFaceNormals(const msMesh& mesh) {
  static const double minCosine = std::cos(std::acos(-1.0) / 180.0);
  for (const msTriangle& triangle : mesh.triangles) {
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = mesh.vertices[triangle.corners[k]].position;
    double e[3][3];  // the edges from corner k to corner k + 1
    double longest = 0.0;
    for (int k = 0; k < 3; ++k) {
      const float* to = p[(k + 1) % 3];
      for (int i = 0; i < 3; ++i) e[k][i] = double{to[i]} - p[k][i];
      // Kept squared, so that it compares with the doubled area below whatever the mesh's scale.
      longest = std::max(longest, e[k][0] * e[k][0] + e[k][1] * e[k][1] + e[k][2] * e[k][2]);
    }
    const double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1],
                         e[0][2] * e[1][0] - e[0][0] * e[1][2],
                         e[0][0] * e[1][1] - e[0][1] * e[1][0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Twice the area against the longest edge squared: below a thousandth,
    // the triangle's height is under a thousandth of its base, and rounding
    // of its corners can turn its normal by more than the degree allowed.
    if (!(length > 1e-3 * longest) || !std::isfinite(length)) continue;
    for (int k = 0; k < 3; ++k) {
      const float* c = mesh.vertices[triangle.corners[k]].normal;
      const double cx = c[0], cy = c[1], cz = c[2];
      const double cornerLength = std::sqrt(cx * cx + cy * cy + cz * cz);
      if (!(cornerLength > 0.0) || !std::isfinite(cornerLength)) continue;
      const double cosine = (cx * n[0] + cy * n[1] + cz * n[2]) / (cornerLength * length);
      // One degree allows cosines down to about 0.99985; a reversed normal gives about -1 and
      // fails.
      if (!(cosine >= minCosine)) return false;
    }
  }
  return true;
}

}  // namespace sceneimport
