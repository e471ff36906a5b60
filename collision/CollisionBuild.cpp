#include "CollisionBuild.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "CollisionName.h"
#include "Hull.h"
#include "MeshGeometry.h"
#include "Sections.h"
#include "TextFit.h"
#include "TextRule.h"
#include "Vector.h"

namespace collision {
namespace {

const char* SpreadText(Spread spread) {
  switch (spread) {
    case Spread::kNone:
      return "has no vertex";
    case Spread::kPoint:
      return "lie at one point";
    case Spread::kLine:
      return "lie on one line";
    default:
      return "lie in one plane";
  }
}

// The generated mesh's name: the shape's prefix, "_" and `name`.
std::string GeneratedName(const char* shapePrefix, const std::string& name) {
  return CollisionMeshName((std::string(shapePrefix) + "_").c_str(), name);
}

// A mesh over `corners` of the model (positions as the model holds them)
// with the given outward triangles, whose indices are in `corners`.
msMesh MakeMesh(const std::string& name, const std::vector<std::array<float, 3>>& corners,
                const std::vector<std::array<int, 3>>& triangles) {
  msMesh mesh;
  mesh.name = name;
  mesh.materialIndex = -1;
  mesh.vertices.resize(corners.size());
  std::vector<Point> normalSums(corners.size(), Point{0, 0, 0});
  for (const auto& t : triangles) {
    const std::array<size_t, 3> c{static_cast<size_t>(t[0]), static_cast<size_t>(t[1]),
                                  static_cast<size_t>(t[2])};
    msTriangle triangle;
    for (size_t k = 0; k < 3; ++k) triangle.corners[k] = static_cast<unsigned short>(c[k]);
    triangle.smoothingGroup = 1;
    mesh.triangles.push_back(triangle);
    const ase::FaceNormal n =
        ase::ComputeFaceNormal(corners[c[0]].data(), corners[c[1]].data(), corners[c[2]].data());
    for (size_t k = 0; k < 3; ++k) {
      Point& sum = normalSums[c[k]];
      sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
    }
  }
  for (size_t i = 0; i < corners.size(); ++i) {
    msVertex& vertex = mesh.vertices[i];
    for (size_t k = 0; k < 3; ++k) vertex.position[k] = corners[i][k];
    const Point& sum = normalSums[i];
    const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    if (length > 0) {
      vertex.normal[0] = static_cast<float>(sum.x / length);
      vertex.normal[1] = static_cast<float>(sum.y / length);
      vertex.normal[2] = static_cast<float>(sum.z / length);
    }
    // Texture coordinates 0 and bone -1 are msVertex's own defaults.
  }
  return mesh;
}

// The box around `points`, whose spread is solid: its 8 corners (corner i
// takes the high x when bit 0 of i is set, y bit 1, z bit 2) and 12
// triangles, two per side.
msMesh MakeBox(const std::string& name, const std::vector<std::array<float, 3>>& points) {
  std::array<float, 3> low = points[0];
  std::array<float, 3> high = points[0];
  for (const auto& p : points) {
    for (size_t k = 0; k < 3; ++k) {
      low[k] = std::fmin(low[k], p[k]);
      high[k] = std::fmax(high[k], p[k]);
    }
  }
  std::vector<std::array<float, 3>> corners(8);
  for (size_t i = 0; i < 8; ++i) {
    for (size_t k = 0; k < 3; ++k) corners[i][k] = (i >> k & 1) ? high[k] : low[k];
  }
  // Each side: the corners whose bit `axis` is `side`, in order around it,
  // then each triangle turned to face away from the box's centre.
  std::vector<std::array<int, 3>> triangles;
  for (int axis = 0; axis < 3; ++axis) {
    const int b = 1 << (axis + 1) % 3;
    const int c = 1 << (axis + 2) % 3;
    for (int side = 0; side < 2; ++side) {
      const int base = side << axis;
      const int ring[4] = {base, base | b, base | b | c, base | c};
      for (const auto& t : {std::array<int, 3>{ring[0], ring[1], ring[2]},
                            std::array<int, 3>{ring[0], ring[2], ring[3]}}) {
        const ase::FaceNormal n = ase::ComputeFaceNormal(corners[static_cast<size_t>(t[0])].data(),
                                                         corners[static_cast<size_t>(t[1])].data(),
                                                         corners[static_cast<size_t>(t[2])].data());
        const double component = axis == 0 ? n.x : axis == 1 ? n.y : n.z;
        const bool facesOut = side == 1 ? component > 0 : component < 0;
        triangles.push_back(facesOut ? t : std::array<int, 3>{t[0], t[2], t[1]});
      }
    }
  }
  return MakeMesh(name, corners, triangles);
}

// A coordinate as the file holds it: six decimals.
double AsWritten(float value) { return std::round(double{value} * 1e6) / 1e6; }

enum class HullResult { kMade, kQhullFailed, kTooThin };

// The hull of `points` (whose spread is solid) as a mesh. Not made when
// Qhull cannot make it, nor when, with the positions as the file writes
// them, it would enclose no volume by the rule that the checks of collision
// meshes apply (a near-flat part: a hull of few vertices can be thinner
// than the part's own spread).
HullResult MakeHull(const std::string& name, const std::vector<std::array<float, 3>>& points,
                    int maxVertices, msMesh& mesh) {
  std::vector<Point> cloud;
  cloud.reserve(points.size());
  for (const auto& p : points) cloud.push_back({p[0], p[1], p[2]});
  HullMesh hull;
  if (!BuildHull(cloud, maxVertices, hull)) return HullResult::kQhullFailed;
  std::vector<std::array<float, 3>> corners;
  std::vector<Point> written;
  for (size_t index : hull.vertices) {
    const std::array<float, 3>& p = points[index];
    corners.push_back(p);
    written.push_back({AsWritten(p[0]), AsWritten(p[1]), AsWritten(p[2])});
  }
  if (!EnclosesVolume(MeasureSurface(written, hull.triangles), written)) {
    return HullResult::kTooThin;
  }
  mesh = MakeMesh(name, corners, hull.triangles);
  return HullResult::kMade;
}

// The warning line for a hull not made of the vertices of the render mesh
// shown as `shown`, or of all render vertices when `shown` is "".
std::string NoHullWarning(const std::string& shown, Spread spread, HullResult result) {
  const std::string what = shown.empty() ? "the render vertices" : "the vertices of " + shown;
  const std::string outcome = shown.empty() ? "no collision added" : "no collision made for it";
  if (spread == Spread::kNone)
    return shown + " has no vertex: " + outcome + ", as it would enclose no volume";
  if (spread != Spread::kSolid) {
    return what + " " + SpreadText(spread) + ": " + outcome + ", as it would enclose no volume";
  }
  if (result == HullResult::kQhullFailed)
    return "Qhull could not make a hull of " + what + ": " + outcome;
  return "the hull of " + what +
         " would be too thin to enclose a volume (they lie so near one plane): " + outcome;
}

// `name`, or when another generated mesh has it already, `name` with _2,
// _3, ... (the first free one), `name` cut on a character boundary so that
// the whole fits the host's name buffer.
std::string UniqueName(const std::string& name, std::set<std::string>& taken) {
  std::string unique = name;
  for (int n = 2; !taken.insert(unique).second; ++n) {
    // Built in two steps: GCC 12's mingw-w64 build warns falsely (restrict) on "_" + ....
    std::string suffix = "_";
    suffix += std::to_string(n);
    unique = name.substr(0, common::Utf8CutPoint(name, MS_MAX_NAME - 1 - suffix.size()));
    unique += suffix;
  }
  return unique;
}

Spread SpreadOf(const std::vector<std::array<float, 3>>& points) {
  std::vector<Point> cloud;
  cloud.reserve(points.size());
  for (const auto& p : points) cloud.push_back({p[0], p[1], p[2]});
  return MeasureSpread(cloud);
}

}  // namespace

std::string CollisionMeshName(const char* prefix, const std::string& name) {
  const std::string whole = std::string(prefix) + name;
  return whole.substr(0, common::Utf8CutPoint(whole, MS_MAX_NAME - 1));
}

BuildOutcome BuildCollision(msModel& model, CollisionKind kind, int maxHullVertices) {
  BuildOutcome outcome;
  const ModelMeshes meshes = ReadModelMeshes(model);
  const std::vector<RenderPoints>& renderMeshes = meshes.render;
  const std::vector<CollisionMesh>& own = meshes.collision;
  if (!own.empty()) {
    std::string which = ase::QuotedText(own[0].name);
    if (own.size() > 1) which += " and " + std::to_string(own.size() - 1) + " more";
    outcome.warnings.push_back("the model has collision meshes of its own (" + which +
                               "): no collision added");
    return outcome;
  }
  std::vector<std::array<float, 3>> all;
  for (const RenderPoints& mesh : renderMeshes) {
    all.insert(all.end(), mesh.positions.begin(), mesh.positions.end());
  }
  if (all.empty()) {
    outcome.noRenderVertex = true;
    return outcome;
  }
  std::vector<msMesh> added;
  std::set<std::string> taken;
  if (kind == CollisionKind::kConvexEach) {
    // A render mesh whose name another one has too is told by its place.
    std::map<std::string, int> meshesNamed;
    for (const RenderPoints& mesh : renderMeshes) ++meshesNamed[mesh.name];
    int place = 0;
    for (const RenderPoints& mesh : renderMeshes) {
      ++place;
      const std::string shown =
          ase::QuotedText(mesh.name) +
          (meshesNamed[mesh.name] > 1 ? " (render mesh " + std::to_string(place) + ")" : "");
      const Spread spread = SpreadOf(mesh.positions);
      HullResult result = HullResult::kQhullFailed;
      msMesh hull;
      if (spread == Spread::kSolid) {
        result = MakeHull(GeneratedName(ase::kConvexPrefix, mesh.name), mesh.positions,
                          maxHullVertices, hull);
      }
      if (result != HullResult::kMade) {
        outcome.warnings.push_back(NoHullWarning(shown, spread, result));
        continue;
      }
      hull.name = UniqueName(hull.name, taken);
      added.push_back(std::move(hull));
    }
  } else {
    const Spread spread = SpreadOf(all);
    const std::string& first = renderMeshes[0].name;
    msMesh mesh;
    HullResult result = HullResult::kQhullFailed;
    if (spread == Spread::kSolid) {
      if (kind == CollisionKind::kBox) {
        mesh = MakeBox(GeneratedName(ase::kBoxPrefix, first), all);
        result = HullResult::kMade;
      } else {
        result = MakeHull(GeneratedName(ase::kConvexPrefix, first), all, maxHullVertices, mesh);
      }
    }
    if (result != HullResult::kMade) {
      outcome.warnings.push_back(NoHullWarning("", spread, result));
    } else {
      added.push_back(std::move(mesh));
    }
  }
  outcome.meshesAdded = static_cast<int>(added.size());
  for (msMesh& mesh : added) model.meshes.push_back(std::move(mesh));
  return outcome;
}

}  // namespace collision
