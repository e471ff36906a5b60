#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "VectorAngle.h"

namespace {

using sceneimport::VectorAngle;

// How many doubles lie between `a` and `b`, both finite and not negative.
int64_t UnitsApart(double a, double b) {
  int64_t x;
  int64_t y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x > y ? x - y : y - x;
}

TEST(VectorAngle, ZerosInfinitiesAndNotNumbersAsAtan2) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[][2] = {
      {0.0, 0.0}, {0.0, -0.0}, {0.0, 1.0},    {0.0, -1.0},   {1.0, 0.0},      {1.0, -0.0},
      {inf, 1.0}, {inf, -1.0}, {inf, inf},    {inf, -inf},   {1.0, inf},      {1.0, -inf},
      {0.0, inf}, {0.0, -inf}, {1e-310, 1.0}, {1.0, 1e-310}, {1e308, -1e-308}};
  for (const auto& c : cases) {
    EXPECT_EQ(VectorAngle(c[0], c[1]), std::atan2(c[0], c[1])) << c[0] << ", " << c[1];
  }
  EXPECT_TRUE(std::isnan(VectorAngle(nan, 1.0)));
  EXPECT_TRUE(std::isnan(VectorAngle(1.0, nan)));
}

// Right angles and the angles of regular polygons' corners, which a mesh
// has everywhere, exact to the last unit or next to it.
TEST(VectorAngle, CommonCornersToTheLastUnit) {
  const double pi = std::acos(-1.0);
  const double corners[][3] = {// sine, cosine, angle
                               {1.0, 1.0, pi / 4},
                               {1.0, 0.0, pi / 2},
                               {std::sqrt(3.0), 1.0, pi / 3},
                               {1.0, std::sqrt(3.0), pi / 6},
                               {1.0, -1.0, 3 * pi / 4},
                               {std::sqrt(3.0), -1.0, 2 * pi / 3}};
  for (const auto& c : corners) {
    EXPECT_LE(UnitsApart(VectorAngle(c[0], c[1]), c[2]), 1) << c[0] << ", " << c[1];
  }
}

// Across every branch (small ratios, those about one, the two sides of the
// diagonal, obtuse angles) and magnitudes from tiny to huge.
TEST(VectorAngle, WithinAFewUnitsOfAtan2Everywhere) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exponent(-300, 300);
  int64_t worst = 0;
  for (int i = 0; i < 2000000; ++i) {
    const double scale = std::ldexp(1.0, exponent(random) / 4);
    double sine = unit(random) * scale;
    double cosine = (2.0 * unit(random) - 1.0) * scale;
    if (i % 4 == 1) sine = std::fabs(cosine) * (0.6 + 0.1 * unit(random));  // about 0.66
    if (i % 4 == 2) cosine = std::ldexp(unit(random), exponent(random)) - 0.5;
    const int64_t apart = UnitsApart(VectorAngle(sine, cosine), std::atan2(sine, cosine));
    if (apart > worst) worst = apart;
    ASSERT_LE(apart, 3) << sine << ", " << cosine;
  }
  RecordProperty("worst", static_cast<int>(worst));
}

}  // namespace
