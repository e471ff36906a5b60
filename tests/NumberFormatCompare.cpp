// number_format_compare: the number format against the C library's exact
// "%f" on COUNT values (default 100,000,000; the test runs fewer): every
// float's pattern of bits drawn at random, doubles of full precision across
// the range where most numbers of a file lie and across all magnitudes, and
// exact ties. Prints the first value whose text differs and exits 1, or
// exits 0. glibc's printf rounds exactly, ties to even; it writes
// "-0.000000" for a negative zero, which the file does not, so zeros are
// left to the tests' table.
//
// usage: number_format_compare [COUNT [SEED]]
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "NumberFormat.h"

namespace {

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A value of kind `count % 5`.
double Draw(std::mt19937_64& random, uint64_t count) {
  const uint64_t bits = random();
  switch (count % 5) {
    case 0: {  // any float, as the host's floats arrive
      const uint32_t floatBits = static_cast<uint32_t>(bits);
      float value;
      std::memcpy(&value, &floatBits, sizeof value);
      return value;
    }
    case 1: {  // a float from 2^-24 to 2^14, around the fast way's limits
      const int exponent = static_cast<int>((bits >> 40) % 38) - 24;
      return std::ldexp(static_cast<double>(static_cast<uint32_t>(bits) | 0x800000u) / 0x1p31,
                        exponent + 8);
    }
    case 2: {  // a double of full precision from 2^-24 to 2^14
      const uint64_t exponent = 1023 - 24 + (bits >> 58) % 38;
      return FromBits((bits & 0x800fffffffffffffull) | (exponent << 52));
    }
    case 3:  // any double
      return FromBits(bits);
    default: {  // an exact tie of the sixth decimal: an odd multiple of 1/128
      const double value = static_cast<double>((bits >> 20) % 2000000000ull | 1) / 128.0;
      return (bits & 1) != 0 ? -value : value;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000ull;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261230ull;
  std::mt19937_64 random(seed);
  char expected[400];
  char text[ase::kMaxFixedLength + 1];
  uint64_t compared = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const double value = Draw(random, i);
    if (value == 0.0) continue;
    std::snprintf(expected, sizeof expected, "%f", value);
    char* end = ase::FormatFixed6(text, value);
    *end = '\0';
    if (std::strcmp(text, expected) != 0) {
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      std::printf("differs: bits 0x%016" PRIx64 ": \"%s\", printf \"%s\"\n", bits, text, expected);
      return 1;
    }
    ++compared;
  }
  std::printf("%" PRIu64 " values written as printf writes them\n", compared);
  return 0;
}
