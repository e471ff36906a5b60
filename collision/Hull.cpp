#include "Hull.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "Files.h"

namespace collision {
namespace {

// One run of Qhull over 3-d points, released with the object. Qhull's own
// messages (a flat input, a precision problem) go nowhere: the callers say
// what failed in their own words.
class QhullRun {
 public:
  QhullRun(std::vector<coordT>& coordinates, const std::string& options) {
    errors_ = common::OpenNullStream();
    FILE* errors = errors_ != nullptr ? errors_ : stderr;
    qh_zero(&qh_, errors);
    std::string command = "qhull " + options;
    code_ = qh_new_qhull(&qh_, 3, static_cast<int>(coordinates.size() / 3), coordinates.data(),
                         False, command.data(), nullptr, errors);
  }
  ~QhullRun() {
    qh_freeqhull(&qh_, !qh_ALL);
    int stillLong = 0;
    int totalLong = 0;
    qh_memfreeshort(&qh_, &stillLong, &totalLong);
    if (errors_ != nullptr) std::fclose(errors_);
  }
  QhullRun(const QhullRun&) = delete;
  QhullRun& operator=(const QhullRun&) = delete;

  bool ok() const { return code_ == 0; }
  qhT* qh() { return &qh_; }

 private:
  qhT qh_;
  FILE* errors_ = nullptr;
  int code_ = -1;
};

// The finite points as Qhull's coordinates, with their indices in the input.
void FiniteCoordinates(const std::vector<Point>& points, std::vector<coordT>& coordinates,
                       std::vector<size_t>& inputIndex) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (!IsFinite(points[i])) continue;
    coordinates.insert(coordinates.end(), {points[i].x, points[i].y, points[i].z});
    inputIndex.push_back(i);
  }
}

Point PointOf(const std::vector<coordT>& coordinates, int id) {
  const coordT* c = &coordinates[static_cast<size_t>(id) * 3];
  return {c[0], c[1], c[2]};
}

}  // namespace

SurfaceMeasure MeasureSurface(const std::vector<Point>& points,
                              const std::vector<std::array<int, 3>>& triangles) {
  Point centre{0, 0, 0};
  for (const Point& p : points) centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
  const double n = static_cast<double>(points.size());
  if (n > 0) centre = {centre.x / n, centre.y / n, centre.z / n};
  SurfaceMeasure measure;
  for (const auto& t : triangles) {
    const Point p0 = Minus(points[static_cast<size_t>(t[0])], centre);
    const Point p1 = Minus(points[static_cast<size_t>(t[1])], centre);
    const Point p2 = Minus(points[static_cast<size_t>(t[2])], centre);
    measure.volume += Dot(p0, Cross(p1, p2)) / 6.0;
    measure.area += Length(Cross(Minus(p1, p0), Minus(p2, p1))) / 2.0;
  }
  return measure;
}

bool EnclosesVolume(const SurfaceMeasure& measure, const std::vector<Point>& points) {
  constexpr double kFlatTolerance = 1e-5;
  return std::fabs(measure.volume) > kFlatTolerance * measure.area * BoxDiagonal(points);
}

double BoxDiagonal(const std::vector<Point>& points) {
  Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  Point high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  bool any = false;
  for (const Point& p : points) {
    if (!IsFinite(p)) continue;
    any = true;
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  return any ? Length(Minus(high, low)) : 0.0;
}

Spread MeasureSpread(const std::vector<Point>& points) {
  std::vector<Point> finite;
  for (const Point& p : points) {
    if (IsFinite(p)) finite.push_back(p);
  }
  if (finite.empty()) return Spread::kNone;
  const double tolerance = 1e-6 * BoxDiagonal(finite);
  // Each step takes the point farthest from what the earlier ones span.
  const Point p0 = finite[0];
  auto farthest = [&finite](auto distance) {
    Point best = finite[0];
    double bestDistance = -1.0;
    for (const Point& p : finite) {
      const double d = distance(p);
      if (d > bestDistance) {
        bestDistance = d;
        best = p;
      }
    }
    return std::make_pair(best, bestDistance);
  };
  const auto [p1, d1] = farthest([&](const Point& p) { return Length(Minus(p, p0)); });
  if (d1 <= tolerance) return Spread::kPoint;
  const Point along = Minus(p1, p0);
  const auto [p2, d2] =
      farthest([&](const Point& p) { return Length(Cross(along, Minus(p, p0))) / Length(along); });
  if (d2 <= tolerance) return Spread::kLine;
  const Point normal = Cross(along, Minus(p2, p0));
  const auto [p3, d3] = farthest(
      [&](const Point& p) { return std::fabs(Dot(normal, Minus(p, p0))) / Length(normal); });
  (void)p3;
  return d3 <= tolerance ? Spread::kPlane : Spread::kSolid;
}

bool BuildHull(const std::vector<Point>& points, int maxVertices, HullMesh& hull) {
  hull = HullMesh{};
  if (maxVertices < 4 || MeasureSpread(points) != Spread::kSolid) return false;
  std::vector<coordT> coordinates;
  std::vector<size_t> inputIndex;
  FiniteCoordinates(points, coordinates, inputIndex);

  // A hull with fewer vertices than the full one is grown the way Qhull
  // grows every hull, stopped early: from a tetrahedron of extreme points, each step
  // adds the point farthest outside the hull so far ('Q9': the farthest of
  // all, not of one face), until it holds maxVertices ('TAn' stops after n
  // points beyond the first four). The greedy farthest point keeps the
  // largest gap between the hull and the model small at every size, and
  // since every vertex is a model point the hull never reaches past the
  // model. Qhull merges faces that lie in one plane (a box's side comes out
  // as one square, whatever points lie on it); the faces are fanned out into
  // triangles here.
  QhullRun run(coordinates, "Q9 TA" + std::to_string(maxVertices - 4));
  if (!run.ok()) return false;
  qhT* qh = run.qh();

  // Faces as rings of point ids in order around the face.
  struct Face {
    std::vector<int> ring;
    Point normal;
  };
  std::vector<Face> faces;
  facetT* facet;
  FORALLfacets {
    setT* ordered = qh_facet3vertex(qh, facet);
    Face face;
    face.normal = {facet->normal[0], facet->normal[1], facet->normal[2]};
    vertexT *vertex, **vertexp;
    FOREACHvertex_(ordered) { face.ring.push_back(qh_pointid(qh, vertex->point)); }
    qh_settempfree(qh, &ordered);
    faces.push_back(face);
  }

  std::map<int, int> vertexOf;  // point id -> index into hull.vertices
  auto vertexIndex = [&](int id) {
    const auto [it, added] = vertexOf.emplace(id, static_cast<int>(hull.vertices.size()));
    if (added) hull.vertices.push_back(inputIndex[static_cast<size_t>(id)]);
    return it->second;
  };
  for (Face& face : faces) {
    std::vector<int>& ring = face.ring;
    // The ring's winding, from its Newell normal, against Qhull's outward
    // normal of the face.
    Point newell{0, 0, 0};
    for (size_t k = 0; k < ring.size(); ++k) {
      const Point c =
          Cross(PointOf(coordinates, ring[k]), PointOf(coordinates, ring[(k + 1) % ring.size()]));
      newell = {newell.x + c.x, newell.y + c.y, newell.z + c.z};
    }
    if (Dot(newell, face.normal) < 0) std::reverse(ring.begin(), ring.end());
    for (size_t k = 1; k + 1 < ring.size(); ++k) {
      hull.triangles.push_back(
          {vertexIndex(ring[0]), vertexIndex(ring[k]), vertexIndex(ring[k + 1])});
    }
  }
  return hull.triangles.size() >= 4;
}

bool HullPlanes(const std::vector<Point>& points, std::vector<Plane>& planes,
                std::vector<bool>& isHullVertex) {
  planes.clear();
  isHullVertex.assign(points.size(), false);
  if (MeasureSpread(points) != Spread::kSolid) return false;
  std::vector<coordT> coordinates;
  std::vector<size_t> inputIndex;
  FiniteCoordinates(points, coordinates, inputIndex);
  QhullRun run(coordinates, "");
  if (!run.ok()) return false;
  qhT* qh = run.qh();
  facetT* facet;
  FORALLfacets {
    planes.push_back({{facet->normal[0], facet->normal[1], facet->normal[2]}, facet->offset});
  }
  vertexT* vertex;
  FORALLvertices {
    isHullVertex[inputIndex[static_cast<size_t>(qh_pointid(qh, vertex->point))]] = true;
  }
  return true;
}

}  // namespace collision
