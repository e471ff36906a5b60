// The points and vectors of the collision code, in double precision, and the
// few operations on them that the hulls, the checks and the builders share.
#ifndef COLLISION_VECTOR_H
#define COLLISION_VECTOR_H

#include <cmath>

namespace collision {

struct Point {
  double x, y, z;
};

inline bool IsFinite(const Point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline Point Plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

inline Point Minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

inline Point Cross(const Point& a, const Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline double Length(const Point& a) { return std::sqrt(Dot(a, a)); }

}  // namespace collision

#endif  // COLLISION_VECTOR_H
