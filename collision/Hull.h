// Convex hulls of point sets, through Qhull's reentrant library, and the
// measures the collision code takes of a point set. Below the checks and the
// builders; it knows nothing of models or meshes.
#ifndef COLLISION_HULL_H
#define COLLISION_HULL_H

#include <array>
#include <cstddef>
#include <vector>

#include "Vector.h"

namespace collision {

// How far a point set spreads: over no point, one point, a line, a plane or
// a solid. Below kSolid the set encloses no volume.
enum class Spread { kNone, kPoint, kLine, kPlane, kSolid };

// The spread of `points`, with a tolerance of a millionth of their size:
// a set thinner than that counts as flat. Non-finite points are passed over.
Spread MeasureSpread(const std::vector<Point>& points);

// The length of the diagonal of the axis-aligned box around `points` (0 for
// none), the size that the tolerances are taken relative to.
double BoxDiagonal(const std::vector<Point>& points);

// What a closed triangle surface over some points encloses, by the
// face-normal rule (P1 - P0) x (P2 - P1): its volume (negative when its
// faces point inwards) and its area.
struct SurfaceMeasure {
  double volume = 0.0;
  double area = 0.0;
};

// The measure of the surface of `triangles` (indices into `points`), worked
// out from the points' centre, so that rounding stays small.
SurfaceMeasure MeasureSurface(const std::vector<Point>& points,
                              const std::vector<std::array<int, 3>>& triangles);

// The one rule of what encloses a volume, for the checks of a model's
// collision meshes and for the hulls built alike: a volume above a
// hundred-thousandth of the area times the size (BoxDiagonal) of `points`.
// Rounding alone leaves a flat surface's volume near 1e-7 of that; less
// counts as flat.
bool EnclosesVolume(const SurfaceMeasure& measure, const std::vector<Point>& points);

// A hull as a triangle mesh over some of the input points.
struct HullMesh {
  // The indices, in the input, of the hull's vertices.
  std::vector<size_t> vertices;
  // Triangles as indices into `vertices`, each wound so that the face-normal
  // rule (P1 - P0) x (P2 - P1) points out of the hull. Every edge is shared
  // by exactly two triangles, and no triangle is without area.
  std::vector<std::array<int, 3>> triangles;
};

// The convex hull of `points`, with at most `maxVertices` (4 or more)
// vertices, all of them input points. Returns false when the points enclose
// no volume (MeasureSpread below kSolid) or Qhull cannot make their hull.
bool BuildHull(const std::vector<Point>& points, int maxVertices, HullMesh& hull);

// A face plane of a hull: normal . p + offset is the signed distance of p
// from the plane, positive outside.
struct Plane {
  double normal[3];
  double offset;
};

// The face planes of the full convex hull of `points`, and for each point
// whether it is a vertex of that hull. False as for BuildHull.
bool HullPlanes(const std::vector<Point>& points, std::vector<Plane>& planes,
                std::vector<bool>& isHullVertex);

}  // namespace collision

#endif  // COLLISION_HULL_H
