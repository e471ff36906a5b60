/*
 * Scales every position of a model and moves its bounding box, working on a copy so that a refusal
 * leaves the model untouched. PlaceModel has Placed fill a flat list of doubles, three per vertex
 * in mesh and vertex order, lets SixDecimals judge that list when the scale is not 1, and only
 * then stores it back as floats. Each of these steps walks the meshes in the same order, which is
 * what ties a list entry to its vertex.
 */
#include "Placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace memhost {
namespace {

// Where each position goes, worked out in double precision, or false when
// one would not be a finite single-precision number.
bool Placed(const msModel& model, double scale, Origin origin, std::vector<double>& to) {
  double low[3], high[3];
  for (int a = 0; a < 3; ++a) {
    // Starting at opposite infinities lets the first vertex set both bounds.
    low[a] = std::numeric_limits<double>::infinity();
    high[a] = -low[a];
  }
  for (const msMesh& mesh : model.meshes) {
    for (const msVertex& vertex : mesh.vertices) {
      for (int a = 0; a < 3; ++a) {
        const double p = double{vertex.position[a]} * scale;
        to.push_back(p);
        low[a] = std::min(low[a], p);
        high[a] = std::max(high[a], p);
      }
    }
  }
  double shift[3] = {0.0, 0.0, 0.0};
  if (!to.empty() && origin != Origin::kKeep) {
    // With y from 2 to 10, kCenter shifts by -6, giving -4..4, while kBottom replaces that with
    // -2, giving 0..8. Under kBottom x and z stay centred.
    for (int a = 0; a < 3; ++a) shift[a] = -(low[a] + high[a]) / 2.0;
    if (origin == Origin::kBottom) shift[1] = -low[1];
  }
  const double largest = std::numeric_limits<float>::max();
  for (size_t i = 0; i < to.size(); ++i) {
    to[i] += shift[i % 3];
    // The negated comparison also rejects NaN, which a plain "greater than" test would let
    // through.
    if (!(std::fabs(to[i]) <= largest)) return false;
  }
  return true;
}

// A position as the file's six decimals write it, in millionths.
double Written(double p) { return std::nearbyint(p * 1e6); }

// Three significant digits for messages: 0.0123456 is shown as 0.0123.
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// What six decimals make of the model at `to` against the model as it is:
// "" when nothing more collapses, else the warning or (setting `refuse`)
// the refusal.
std::string SixDecimals(const msModel& model, const std::vector<double>& to, double scale,
                        bool& refuse) {
  refuse = false;
  size_t base = 0;
  long long triangles = 0, collapsedBefore = 0, collapsedAfter = 0;
  double smallest = std::numeric_limits<double>::infinity();
  for (const msMesh& mesh : model.meshes) {
    for (const msTriangle& triangle : mesh.triangles) {
      ++triangles;
      bool before = false, after = false;
      for (int k = 0; k < 3; ++k) {
        const size_t a = triangle.corners[k], b = triangle.corners[(k + 1) % 3];
        // An edge with a corner beyond the mesh's vertices is skipped, since either lookup below
        // would run out of range.
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size()) continue;
        bool sameBefore = true, sameAfter = true;
        double length = 0.0;
        for (size_t i = 0; i < 3; ++i) {
          sameBefore = sameBefore && Written(mesh.vertices[a].position[i]) ==
                                         Written(mesh.vertices[b].position[i]);
          // Corner indices count within their mesh, so `base`, the number of vertices in earlier
          // meshes, turns them into places in the flat list.
          const double p = to[3 * (base + a) + i], q = to[3 * (base + b) + i];
          sameAfter = sameAfter && Written(p) == Written(q);
          length += (p - q) * (p - q);
        }
        before = before || sameBefore;
        after = after || sameAfter;
        // Edges of zero length are left out, so the smallest edge reported has a real length.
        if (length > 0.0) smallest = std::min(smallest, std::sqrt(length));
      }
      // Each flag adds 0 or 1, so a triangle counts once however many of its edges collapse.
      collapsedBefore += before;
      collapsedAfter += after;
    }
    base += mesh.vertices.size();
  }
  // Whether some position differs from the first one, as written.
  double low[3], high[3], firstBefore[3] = {0.0, 0.0, 0.0};
  bool distinctBefore = false, distinctAfter = false;
  for (int i = 0; i < 3; ++i) {
    low[i] = std::numeric_limits<double>::infinity();
    high[i] = -low[i];
  }
  // From here `base` is the running index of the vertex itself, and vertex 0 is the reference for
  // both comparisons.
  base = 0;
  for (const msMesh& mesh : model.meshes) {
    for (const msVertex& vertex : mesh.vertices) {
      for (size_t i = 0; i < 3; ++i) {
        if (base == 0) firstBefore[i] = Written(vertex.position[i]);
        const double p = to[3 * base + i];
        distinctBefore = distinctBefore || Written(vertex.position[i]) != firstBefore[i];
        distinctAfter = distinctAfter || Written(p) != Written(to[i]);
        low[i] = std::min(low[i], p);
        high[i] = std::max(high[i], p);
      }
      ++base;
    }
  }
  if (base == 0) return "";
  const double size = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  const std::string what =
      "--scale " + Shown(scale) + " makes the model " + Shown(size) + " across";
  // A model whose positions were already written alike, such as a single vertex, is not refused.
  if (distinctBefore && !distinctAfter) {
    refuse = true;
    return what + ": six decimals write every position of it as the same one";
  }
  // Only an increase is reported. For example, corners at 0 and 0.001 scaled by 0.0001 lie
  // 0.0000001 apart, 0.1 millionths, and both are written as 0.
  if (collapsedAfter <= collapsedBefore) return "";
  return what + ", its smallest edge " + Shown(smallest) + ": six decimals write corners of " +
         std::to_string(collapsedAfter - collapsedBefore) + " of its " + std::to_string(triangles) +
         " triangles as one";
}

}  // namespace

std::string PlaceModel(msModel& model, double scale, Origin origin, std::string* warning) {
  if (warning != nullptr) warning->clear();
  // Written as a negation so that a NaN scale fails here too.
  if (!(scale > 0.0) || !std::isfinite(scale)) return "the scale is not a finite number above 0";
  if (scale == 1.0 && origin == Origin::kKeep) return "";
  std::vector<double> to;
  if (!Placed(model, scale, origin, to)) {
    return "a position would be too large for a single-precision number once scaled and moved";
  }
  if (scale != 1.0) {
    bool refuse = false;
    std::string line = SixDecimals(model, to, scale, refuse);
    if (refuse) return line;
    if (warning != nullptr) *warning = std::move(line);
  }
  size_t i = 0;
  for (msMesh& mesh : model.meshes) {
    for (msVertex& vertex : mesh.vertices) {
      // The narrowing cannot overflow, because Placed has checked each value against the largest
      // float.
      for (float& p : vertex.position) p = static_cast<float>(to[i++]);
    }
  }
  return "";
}

}  // namespace memhost
