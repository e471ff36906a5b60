#include "VectorAngle.h"

#include <cmath>

namespace sceneimport {
namespace {

// pi, pi/2 and pi/4 as the nearest doubles, and what pi/4 leaves over.
const double kPi = 3.14159265358979323846;
const double kHalfPi = 1.57079632679489661923;
const double kQuarterPi = 0.78539816339744830962;
const double kQuarterPiRest = 3.061616997868382943065e-17;

// atan(t) for t from 0 to 1: about 0 up to 0.66, else about pi/4 through
// atan(t) = pi/4 + atan((t - 1) / (t + 1)), so that |z| <= 0.21 there. A
// rational function of z squared (the Cephes library's coefficients) gives
// atan(z) - z to double precision.
double ArcTangent(double t) {
  double base = 0.0;
  double rest = 0.0;
  double z = t;
  if (t > 0.66) {
    base = kQuarterPi;
    rest = kQuarterPiRest;
    z = (t - 1.0) / (t + 1.0);
  }
  const double s = z * z;
  const double p = (((-8.750608600031904122785e-1 * s - 1.615753718733365076637e1) * s -
                     7.500855792314704667340e1) *
                        s -
                    1.228866684490136173410e2) *
                       s -
                   6.485021904942025371773e1;
  const double q = ((((s + 2.485846490142306297962e1) * s + 1.650270098316988542046e2) * s +
                     4.328810604912902668951e2) *
                        s +
                    4.853903996359136964868e2) *
                       s +
                   1.945506571482613964425e2;
  return base + ((z * (s * p / q) + rest) + z);
}

}  // namespace

double VectorAngle(double sine, double cosine) {
  if (std::isnan(sine) || std::isnan(cosine)) return sine + cosine;
  const double magnitude = std::fabs(cosine);
  double angle;
  if (sine == 0.0) {
    angle = 0.0;
  } else if (std::isinf(sine)) {
    angle = std::isinf(magnitude) ? kQuarterPi : kHalfPi;
  } else if (magnitude >= sine) {
    // The smaller over the larger stays within 0 to 1 and never overflows.
    angle = ArcTangent(sine / magnitude);
  } else {
    angle = kHalfPi - ArcTangent(magnitude / sine);
  }
  return std::signbit(cosine) ? kPi - angle : angle;
}

}  // namespace sceneimport
