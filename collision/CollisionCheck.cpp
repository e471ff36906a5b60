#include "CollisionCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "Counted.h"
#include "Hull.h"
#include "MeshGeometry.h"
#include "TextRule.h"
#include "Vector.h"

namespace collision {
namespace {

// A thousandth of the mesh's size: how far a vertex may lie inside its hull,
// and a box's corners off their places, before the shape counts as wrong.
constexpr double kShapeTolerance = 1e-3;

// Vertices closer than this fraction of the mesh's size are one corner: a
// sphere's pole, made with a single-precision pi, is a ring of copies a few
// ten-millionths apart.
constexpr double kWeldTolerance = 1e-6;

// The mesh's vertices welded by position: its distinct corners, and each
// vertex's corner.
struct Corners {
  std::vector<Point> points;
  std::vector<size_t> ofVertex;
};

Corners Weld(const std::vector<Point>& positions) {
  Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  for (const Point& p : positions)
    low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
  const double tolerance = kWeldTolerance * BoxDiagonal(positions);

  // Corners by cells of the tolerance's size, counted from the lowest
  // position; a vertex looks for its corner in its cell and the 26 around.
  using Cell = std::array<long long, 3>;
  std::map<Cell, std::vector<size_t>> cells;
  auto cellOf = [&](const Point& p) {
    const double size = tolerance > 0 ? tolerance : 1.0;
    return Cell{static_cast<long long>(std::floor((p.x - low.x) / size)),
                static_cast<long long>(std::floor((p.y - low.y) / size)),
                static_cast<long long>(std::floor((p.z - low.z) / size))};
  };
  Corners corners;
  constexpr size_t kNoCorner = static_cast<size_t>(-1);
  for (const Point& p : positions) {
    size_t corner = kNoCorner;
    const bool finite = IsFinite(p);
    const Cell home = finite ? cellOf(p) : Cell{};
    for (int n = 0; finite && corner == kNoCorner && n < 27; ++n) {
      const Cell cell{home[0] + n % 3 - 1, home[1] + n / 3 % 3 - 1, home[2] + n / 9 - 1};
      const auto found = cells.find(cell);
      if (found == cells.end()) continue;
      for (size_t candidate : found->second) {
        if (Length(Minus(corners.points[candidate], p)) <= tolerance) {
          corner = candidate;
          break;
        }
      }
    }
    if (corner == kNoCorner) {
      corner = corners.points.size();
      corners.points.push_back(p);
      if (finite) cells[home].push_back(corner);
    }
    corners.ofVertex.push_back(corner);
  }
  return corners;
}

// Two significant figures, without an exponent: 0.35, 12, 0.0042.
std::string Figures(double value) {
  const int decimals =
      value > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(value))), 0, 6) : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Faults of the surface: none, open, flat or inside out; "" when sound.
std::string SurfaceFault(const CollisionMesh& mesh, const Corners& corners) {
  struct Face {
    size_t a, b, c;
  };
  std::vector<Face> faces;
  for (const std::array<unsigned short, 3>& triangle : mesh.triangles) {
    size_t c[3];
    bool inRange = true;
    for (size_t k = 0; k < 3; ++k) {
      inRange = inRange && triangle[k] < corners.ofVertex.size();
      c[k] = inRange ? corners.ofVertex[triangle[k]] : 0;
    }
    // A triangle with a corner twice has no area and no edges to share.
    if (inRange && c[0] != c[1] && c[1] != c[2] && c[2] != c[0])
      faces.push_back({c[0], c[1], c[2]});
  }
  if (faces.empty()) return "has no triangles, so it encloses no volume";

  std::unordered_map<uint64_t, int> edgeUses;
  auto use = [&edgeUses](size_t u, size_t v) {
    const uint64_t key = uint64_t(std::min(u, v)) << 32 | uint32_t(std::max(u, v));
    ++edgeUses[key];
  };
  for (const Face& f : faces) {
    use(f.a, f.b);
    use(f.b, f.c);
    use(f.c, f.a);
  }
  size_t openEdges = 0;
  for (const auto& [edge, uses] : edgeUses) openEdges += uses == 1 ? 1 : 0;
  if (openEdges > 0) {
    return "is open: " + common::Counted(openEdges, "edge belongs", "edges belong") +
           " to only one triangle";
  }

  std::vector<std::array<int, 3>> triangles;
  triangles.reserve(faces.size());
  for (const Face& f : faces) {
    triangles.push_back({static_cast<int>(f.a), static_cast<int>(f.b), static_cast<int>(f.c)});
  }
  const SurfaceMeasure measure = MeasureSurface(corners.points, triangles);
  if (!EnclosesVolume(measure, corners.points)) return "encloses no volume";
  if (measure.volume < 0) return "is inside out: its faces point inwards";
  return "";
}

// For an MCDCX mesh: its vertices that lie inside its own hull.
std::string ConvexFault(const CollisionMesh& mesh, const Corners& corners) {
  std::vector<Plane> planes;
  std::vector<bool> isHullVertex;
  if (!HullPlanes(corners.points, planes, isHullVertex)) return "";  // flat: told already
  const double tolerance = kShapeTolerance * BoxDiagonal(corners.points);
  std::vector<double> depth(corners.points.size(), 0.0);
  for (size_t i = 0; i < corners.points.size(); ++i) {
    if (isHullVertex[i]) continue;
    const Point& p = corners.points[i];
    double nearest = HUGE_VAL;
    for (const Plane& plane : planes) {
      const double inside =
          -(plane.normal[0] * p.x + plane.normal[1] * p.y + plane.normal[2] * p.z + plane.offset);
      nearest = std::min(nearest, inside);
      if (nearest <= tolerance) break;
    }
    depth[i] = nearest;
  }
  size_t inside = 0;
  double deepest = 0.0;
  for (size_t corner : corners.ofVertex) {
    if (depth[corner] > tolerance) {
      ++inside;
      deepest = std::max(deepest, depth[corner]);
    }
  }
  if (inside == 0) return "";
  return "is not convex: " + std::to_string(inside) + " of its " +
         std::to_string(mesh.positions.size()) +
         (inside == 1 ? " vertices lies" : " vertices lie") + " inside its hull (up to " +
         Figures(deepest) + " units)";
}

// For an MCDBX mesh: whether its corners are a box's, some corner and three
// edges from it at right angles reaching every other corner.
std::string BoxFault(const Corners& corners) {
  const std::vector<Point>& q = corners.points;
  if (q.size() != 8) return "is not a box: it has " + std::to_string(q.size()) + " corners, not 8";
  const double tolerance = kShapeTolerance * BoxDiagonal(q);
  std::vector<Point> edges;
  for (size_t i = 1; i < 8; ++i) edges.push_back(Minus(q[i], q[0]));
  auto square = [](const Point& u, const Point& v) {
    return std::fabs(Dot(u, v)) <= kShapeTolerance * Length(u) * Length(v);
  };
  auto reached = [&](const Point& offset) {
    for (const Point& e : edges) {
      if (Length(Minus(e, offset)) <= tolerance) return true;
    }
    return false;
  };
  for (size_t a = 0; a < 7; ++a) {
    for (size_t b = a + 1; b < 7; ++b) {
      for (size_t c = b + 1; c < 7; ++c) {
        const Point& u = edges[a];
        const Point& v = edges[b];
        const Point& w = edges[c];
        if (!square(u, v) || !square(v, w) || !square(w, u)) continue;
        if (reached(Plus(u, v)) && reached(Plus(v, w)) && reached(Plus(w, u)) &&
            reached(Plus(Plus(u, v), w))) {
          return "";
        }
      }
    }
  }
  return "is not a box: its 8 corners are not joined at right angles";
}

}  // namespace

std::vector<std::string> CheckCollisionMeshes(const msModel& model) {
  std::vector<std::string> lines;
  for (const CollisionMesh& mesh : ReadModelMeshes(model).collision) {
    const Corners corners = Weld(mesh.positions);
    std::vector<std::string> faults{SurfaceFault(mesh, corners)};
    if (mesh.shape == ase::CollisionShape::kConvex) faults.push_back(ConvexFault(mesh, corners));
    if (mesh.shape == ase::CollisionShape::kBox) faults.push_back(BoxFault(corners));
    for (const std::string& fault : faults) {
      if (!fault.empty()) lines.push_back(ase::QuotedText(mesh.name) + " " + fault);
    }
  }
  return lines;
}

}  // namespace collision
