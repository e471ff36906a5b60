// The single-precision sine and cosine of the whole program: sinf and cosf
// defined here replace the C library's, in the import library too (on Linux
// the executable's definitions come first in the dynamic lookup; in the
// static Windows program the linker takes them before the runtime
// library's), and so does sincosf (FloatTrigPosix.cpp, FloatTrigWindows.cpp). The C libraries round
// these functions differently in a few cases (glibc and mingw-w64 differ on 9 of the 256 angles of
// an MD3 file's packed normals), which made the two programs' ASE files differ in the last digit.
// Computed here in double precision by IEEE operations alone, the same on every platform, and
// rounded once to float: the correctly rounded result but for arguments within about 1e-16 of a
// rounding boundary, and the same bits everywhere.
#include "FloatTrig.h"

// No C library header here: it declares these three with attributes of its
// own, which the definitions below need not repeat.
extern "C" double sin(double);
extern "C" double cos(double);

namespace {

// pi/2 in three parts: the first two of 33 bits each, so that k times either
// is exact for |k| < 2^20, and the rest.
constexpr double kPiOver2High = 1.57079632673412561417e+00;
constexpr double kPiOver2Middle = 6.07710050630396597660e-11;
constexpr double kPiOver2Low = 2.02226624879595063154e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// Beyond this the reduction above loses bits: the C library's double
// functions take over (no model's angle is that large).
constexpr double kLargestReduced = 1.0e5;

// sin and cos of r, |r| <= pi/4, by their Taylor series to the terms of
// degree 17 and 18 (the next terms are below 1e-19).
double SinKernel(double r) {
  const double r2 = r * r;
  double sum = 1.0 / 355687428096000.0;
  sum = -1.0 / 1307674368000.0 + r2 * sum;
  sum = 1.0 / 6227020800.0 + r2 * sum;
  sum = -1.0 / 39916800.0 + r2 * sum;
  sum = 1.0 / 362880.0 + r2 * sum;
  sum = -1.0 / 5040.0 + r2 * sum;
  sum = 1.0 / 120.0 + r2 * sum;
  sum = -1.0 / 6.0 + r2 * sum;
  return r + r * r2 * sum;
}

double CosKernel(double r) {
  const double r2 = r * r;
  double sum = 1.0 / 6402373705728000.0;
  sum = -1.0 / 20922789888000.0 + r2 * sum;
  sum = 1.0 / 87178291200.0 + r2 * sum;
  sum = -1.0 / 479001600.0 + r2 * sum;
  sum = 1.0 / 3628800.0 + r2 * sum;
  sum = -1.0 / 40320.0 + r2 * sum;
  sum = 1.0 / 720.0 + r2 * sum;
  sum = -1.0 / 24.0 + r2 * sum;
  sum = 0.5 + r2 * sum;
  return 1.0 - r2 * sum;
}

}  // namespace

// r = x - k pi/2 in [-pi/4, pi/4], then the quadrant k mod 4 picks the
// kernel and the sign.
void cli::FloatSinCos(float x, float* sine, float* cosine) {
  const double value = x;
  if (!(__builtin_fabs(value) < kLargestReduced)) {
    // Large, infinite or not a number.
    *sine = static_cast<float>(sin(value));
    *cosine = static_cast<float>(cos(value));
    return;
  }
  if (value == 0.0) {
    // sin keeps the sign of zero.
    *sine = x, *cosine = 1.0f;
    return;
  }
  const double k = __builtin_nearbyint(value * kTwoOverPi);
  const double r = ((value - k * kPiOver2High) - k * kPiOver2Middle) - k * kPiOver2Low;
  const double s = SinKernel(r), c = CosKernel(r);
  switch (static_cast<long>(k) & 3) {
    case 0:
      *sine = static_cast<float>(s), *cosine = static_cast<float>(c);
      break;
    case 1:
      *sine = static_cast<float>(c), *cosine = static_cast<float>(-s);
      break;
    case 2:
      *sine = static_cast<float>(-s), *cosine = static_cast<float>(-c);
      break;
    default:
      *sine = static_cast<float>(-c), *cosine = static_cast<float>(s);
      break;
  }
}

extern "C" {

float sinf(float x) {
  float sine, cosine;
  cli::FloatSinCos(x, &sine, &cosine);
  return sine;
}

float cosf(float x) {
  float sine, cosine;
  cli::FloatSinCos(x, &sine, &cosine);
  return cosine;
}

}  // extern "C"
