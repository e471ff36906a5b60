// The number format has several ways to the same text: one 64-bit word for a
// mantissa of up to 43 significant bits, two words beyond, digits counted
// before they are written. Each way, and each edge between two, against
// glibc's exact printf (which differs from the file only on negative zero,
// never produced here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "NumberFormat.h"
#include "support/NumberText.h"

namespace {

std::string Fixed(double value) { return testing_support::FixedText(value); }
std::string Int(int value) { return testing_support::IntText(value); }
std::string Printf(const char* format, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Odd mantissas of exactly 42, 43, 44, 45 and 53 significant bits, on both sides
// of the one-word limit, at every exponent that keeps the value below 2^41.
TEST(NumberFormatPaths, MantissaWidthsAroundTheOneWordLimit) {
  std::mt19937_64 random(44);
  const int widths[] = {42, 43, 44, 45, 53};
  for (int width : widths) {
    for (int exponent = -1100; exponent + width <= 41; ++exponent) {
      for (int k = 0; k < 4; ++k) {
        uint64_t m = (uint64_t{1} << (width - 1)) | (random() & ((uint64_t{1} << (width - 1)) - 1));
        m |= 1;
        const double value = std::ldexp(static_cast<double>(m), exponent);
        if (value == 0.0) continue;
        ASSERT_EQ(Fixed(value), Printf("%f", value)) << "m " << m << " exponent " << exponent;
        ASSERT_EQ(Fixed(-value), Printf("%f", -value)) << "m " << m << " exponent " << exponent;
      }
    }
  }
}

// m * 2^-64 with m * 10^6 just above and below 2^63: a shift of a whole
// word, where half a millionth is 2^63.
TEST(NumberFormatPaths, ShiftOfAWholeWord) {
  const uint64_t threshold = (uint64_t{1} << 63) / 1000000;  // m * 10^6 near 2^63
  for (uint64_t m = threshold - 2000; m < threshold + 2000; ++m) {
    const double value = std::ldexp(static_cast<double>(m | 1), -64);
    ASSERT_EQ(Fixed(value), Printf("%f", value)) << "m " << (m | 1);
  }
  const double values[] = {std::ldexp(1.0, -21), std::ldexp(1.0, -20), std::ldexp(3.0, -22),
                           std::ldexp(0x1fffffffffffULL, -64), std::ldexp(0x100000000001ULL, -64)};
  for (double value : values) EXPECT_EQ(Fixed(value), Printf("%f", value)) << value;
}

// Integer parts of every length up to the exact limit, at the powers of ten
// and where rounding carries into one more digit.
TEST(NumberFormatPaths, IntegerPartLengths) {
  double power = 1.0;
  for (int digits = 1; digits <= 13; ++digits) {
    const double candidates[] = {power - 1.0,
                                 power,
                                 power + 0.5,
                                 power - 0.0000004,
                                 power - 0.0000006,
                                 power * 0.999999,
                                 std::nextafter(power, 0.0),
                                 std::nextafter(power, 2 * power)};
    for (double value : candidates) {
      if (value <= 0.0) continue;
      EXPECT_EQ(Fixed(value), Printf("%f", value)) << value;
      EXPECT_EQ(Fixed(-value), Printf("%f", -value)) << -value;
      const float single = static_cast<float>(value);
      EXPECT_EQ(Fixed(single), Printf("%f", single)) << single;
    }
    power *= 10.0;
  }
  EXPECT_EQ(Fixed(9.9999996), "10.000000");
  EXPECT_EQ(Fixed(99.9999996), "100.000000");
  EXPECT_EQ(Fixed(-999999.9999996), "-1000000.000000");
}

// The six decimals come from one multiply by a rounded constant; every
// fraction there is must come out right.
TEST(NumberFormatPaths, EverySixDigitFraction) {
  char text[8];
  char expected[16];
  for (uint32_t fraction = 0; fraction < 1000000; ++fraction) {
    ase::detail::WriteFraction(text, fraction);
    std::snprintf(expected, sizeof expected, ".%06u", static_cast<unsigned>(fraction));
    ASSERT_EQ(std::string(text, 7), expected);
  }
}

// Five and six digits come from the same fixed point as the decimals.
TEST(NumberFormatPaths, EveryFiveAndSixDigitInteger) {
  char expected[16];
  for (int value = 9999; value <= 1000000; ++value) {
    std::snprintf(expected, sizeof expected, "%d", value);
    ASSERT_EQ(Int(value), expected);
    std::snprintf(expected, sizeof expected, "%d", -value);
    ASSERT_EQ(Int(-value), expected);
  }
}

TEST(NumberFormatPaths, IntegerLengths) {
  int power = 1;
  for (int digits = 1; digits <= 10; ++digits) {
    const int candidates[] = {power - 1, power, power + 1, -power, -(power - 1)};
    for (int value : candidates) EXPECT_EQ(Int(value), std::to_string(value));
    if (digits < 10) power *= 10;
  }
}

}  // namespace
