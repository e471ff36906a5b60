// Vectors in the file's space, and the points and face normals of a read
// object, for the outline edges, the cameras and the drawing.
#ifndef PREVIEW_SCENE_GEOMETRY_H
#define PREVIEW_SCENE_GEOMETRY_H

#include <cmath>
#include <cstddef>

#include "AseScene.h"

namespace preview {

struct Vec3 {
  double x, y, z;
};

inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector along `a`, or (0, 0, 0) for a vector without a direction.
inline Vec3 Normalize(const Vec3& a) {
  const double length = std::sqrt(Dot(a, a));
  if (!(length > 0.0) || !std::isfinite(length)) return {0.0, 0.0, 0.0};
  return a * (1.0 / length);
}

inline Vec3 At(const SceneObject& object, int index) {
  const ScenePoint& p = object.vertices[static_cast<size_t>(index)];
  return {p.x, p.y, p.z};
}

inline Vec3 FaceNormal(const SceneObject& object, const SceneFace& face) {
  const Vec3 a = At(object, face.corners[0]);
  return Normalize(Cross(At(object, face.corners[1]) - a, At(object, face.corners[2]) - a));
}

}  // namespace preview

#endif  // PREVIEW_SCENE_GEOMETRY_H
