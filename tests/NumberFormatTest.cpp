#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "NumberFormat.h"
#include "support/NumberText.h"

namespace {

std::string Fixed(double value) { return testing_support::FixedText(value); }
std::string Int(int value) { return testing_support::IntText(value); }
struct FixedCase {
  double value;
  const char* text;
};

// Expected texts worked out from the exact binary values.
const FixedCase kFixedCases[] = {
    {0.0, "0.000000"},
    {-0.0, "0.000000"},    // no minus on a zero
    {-4e-7, "-0.000000"},  // negative, rounds to zero: keeps its minus
    {4e-7, "0.000000"},
    {1.0 / 128, "0.007812"},  // exact tie, rounds to the even 2
    {3.0 / 128, "0.023438"},  // exact tie, rounds up to the even 8
    {-1.0 / 128, "-0.007812"},
    {0.5e-6, "0.000000"},  // just below half a millionth
    {2.5e-6, "0.000003"},  // just above its tie
    {1e-6, "0.000001"},
    {0.1, "0.100000"},
    {0.9999995, "1.000000"},  // carries into the integer part
    {1.5, "1.500000"},
    {-1.5, "-1.500000"},
    {double{123456.789f}, "123456.789062"},  // the float 123456.7890625: a tie
    {0.2f, "0.200000"},
    {64.0, "64.000000"},
    {1099511627775.999755859375, "1099511627775.999756"},  // just below 2^40
    {1099511627776.0, "1099511627776.000000"},             // 2^40
    {1099511627776.5, "1099511627776.500000"},
    {3.4e38, "339999999999999996123846586046231871488.000000"},
    {double{FLT_MAX}, "340282346638528859811704183484516925440.000000"},
    {-double{FLT_MAX}, "-340282346638528859811704183484516925440.000000"},
    {4.9e-324, "0.000000"},  // smallest denormal
    {-4.9e-324, "-0.000000"},
    {double{FLT_MIN}, "0.000000"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
};

// The edges of the way most numbers take (from 2^-22 to below 2^12, a
// float's value or a double's), worked out from the exact binary values.
const FixedCase kMidRangeCases[] = {
    {0x1p-23, "0.000000"},                     // below the range
    {0x1p-22, "0.000000"},                     // its lowest value, 0.000000238...
    {-0x1p-22, "-0.000000"},                   // negative, rounds to zero
    {0x1.fffffffffffffp-22, "0.000000"},       // 0.000000476..., below half a millionth
    {0x1p-20, "0.000001"},                     // 0.000000953...
    {double{5e-7f}, "0.000000"},               // the float 0.0000004999999987
    {double{0x1.0c6f7cp-21f}, "0.000001"},     // the next float up, 0.0000005000000558
    {4095.0 + 1.0 / 128, "4095.007812"},       // a tie, to the even 2
    {-(4095.0 + 3.0 / 128), "-4095.023438"},   // a tie, to the even 8
    {double{0x1.fffffep+11f}, "4095.999756"},  // the float 4095.999755859375
    {0x1.fffffffffffffp+11, "4096.000000"},    // the largest double below 2^12, carried
    {4096.0, "4096.000000"},                   // above the range
    {4096.0 + 1.0 / 128, "4096.007812"},
    {1.0 - 0x1p-53, "1.000000"},  // a double of 53 bits, carried
    {0.1 + 0x1p-56, "0.100000"},
    {0.9999994999999999, "0.999999"},  // just below its tie
};

TEST(NumberFormat, MidRangeEdgesTable) {
  for (const FixedCase& c : kMidRangeCases) {
    EXPECT_EQ(Fixed(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberFormat, FixedSixDecimalsTable) {
  for (const FixedCase& c : kFixedCases) {
    EXPECT_EQ(Fixed(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberFormat, LargestDoubleIsWrittenInFull) {
  const std::string text = Fixed(DBL_MAX);
  EXPECT_EQ(text.size(), 309u + 7u);
  EXPECT_EQ(text.substr(0, 10), "1797693134");
  EXPECT_EQ(text.substr(text.size() - 7), ".000000");
  EXPECT_LE(Fixed(-DBL_MAX).size(), ase::kMaxFixedLength);
}

// glibc's printf rounds exactly, ties to even; it differs from the file's
// format only in writing "-0.000000" for a negative zero.
TEST(NumberFormat, MatchesExactPrintfAcrossMagnitudes) {
  std::mt19937_64 random(20261230);
  std::uniform_real_distribution<double> exponent(-30.0, 45.0);
  std::uniform_int_distribution<int> coin(0, 1);
  char expected[400];
  for (int i = 0; i < 300000; ++i) {
    double value = std::pow(10.0, exponent(random));
    if (coin(random) != 0) value = -value;
    if (i % 3 == 0) value = static_cast<float>(value);          // as the host's floats arrive
    if (i % 7 == 0) value = std::round(value * 128.0) / 128.0;  // many exact ties
    if (value == 0.0) continue;                                 // the zero case is in the table
    std::snprintf(expected, sizeof expected, "%f", value);
    ASSERT_EQ(Fixed(value), expected) << "value " << value;
  }
}

TEST(NumberFormat, EveryFloatNearTheFastPathLimitsMatchesPrintf) {
  char expected[400];
  const float starts[] = {1.0f, 1099511627776.0f, 0.0078125f, 5e-7f};
  for (float start : starts) {
    float value = start;
    for (int i = 0; i < 20000; ++i) {
      value = std::nextafter(value, start * 2);
      std::snprintf(expected, sizeof expected, "%f", double{value});
      ASSERT_EQ(Fixed(value), expected);
      float below = std::nextafter(start, 0.0f);
      for (int k = 0; k < i % 3; ++k) below = std::nextafter(below, 0.0f);
      std::snprintf(expected, sizeof expected, "%f", double{below});
      ASSERT_EQ(Fixed(below), expected);
    }
  }
}

TEST(NumberFormat, IntegersTable) {
  EXPECT_EQ(Int(0), "0");
  EXPECT_EQ(Int(7), "7");
  EXPECT_EQ(Int(-1), "-1");
  EXPECT_EQ(Int(10), "10");
  EXPECT_EQ(Int(65545), "65545");
  EXPECT_EQ(Int(1000000), "1000000");
  EXPECT_EQ(Int(INT_MAX), "2147483647");
  EXPECT_EQ(Int(INT_MIN), "-2147483648");
}

}  // namespace
