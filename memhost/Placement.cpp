#include "Placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace memhost {
namespace {

// Where each position goes, worked out in double precision, or false when
// one would not be a finite single-precision number.
bool Placed(const msModel& model, double scale, Origin origin, std::vector<double>& to) {
  double low[3], high[3];
  for (int a = 0; a < 3; ++a) {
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
    for (int a = 0; a < 3; ++a) shift[a] = -(low[a] + high[a]) / 2.0;
    if (origin == Origin::kBottom) shift[1] = -low[1];
  }
  const double largest = std::numeric_limits<float>::max();
  for (size_t i = 0; i < to.size(); ++i) {
    to[i] += shift[i % 3];
    if (!(std::fabs(to[i]) <= largest)) return false;
  }
  return true;
}

}  // namespace

std::string PlaceModel(msModel& model, double scale, Origin origin) {
  if (!(scale > 0.0) || !std::isfinite(scale)) return "the scale is not a finite number above 0";
  if (scale == 1.0 && origin == Origin::kKeep) return "";
  std::vector<double> to;
  if (!Placed(model, scale, origin, to)) {
    return "a position would be too large for a single-precision number once scaled and moved";
  }
  size_t i = 0;
  for (msMesh& mesh : model.meshes) {
    for (msVertex& vertex : mesh.vertices) {
      for (float& p : vertex.position) p = static_cast<float>(to[i++]);
    }
  }
  return "";
}

}  // namespace memhost
