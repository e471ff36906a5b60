// How far one triangle surface lies from another, found by sampling.
#ifndef SIMPLIFY_SURFACE_DISTANCE_H
#define SIMPLIFY_SURFACE_DISTANCE_H

#include <cstddef>

namespace simplify {

// Triangles over positions: `indices` holds three vertex numbers per
// triangle (`indexCount` in all), each below the number of positions, three
// floats each, in `positions`. Nothing is owned.
struct TriangleSurface {
  const float* positions;
  const unsigned* indices;
  size_t indexCount;
};

// The most points LargestDistance samples on a surface.
constexpr size_t kDistanceSamples = 8000;

// The largest distance from a point of `from` to the nearest point of `to`,
// over sampled points of `from`: its vertices, and the centre and the edge
// midpoints of its triangles, every one of each where there are few enough,
// otherwise an evenly strided share of them, at most `maxSamples` points in
// all. The same surfaces always give the same samples and the same result.
// A lower bound of the true largest distance, exact for a surface whose
// farthest points are among them. 0 when `from` has no triangle; infinity
// when `to` has none. Time: a tree over the triangles of `to`, then one
// nearest-point search per sample.
double LargestDistance(const TriangleSurface& from, const TriangleSurface& to,
                       size_t maxSamples = kDistanceSamples);

}  // namespace simplify

#endif  // SIMPLIFY_SURFACE_DISTANCE_H
