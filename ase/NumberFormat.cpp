#include "NumberFormat.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace ase {
namespace {

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` without leading zeros and returns the end.
char* WriteUnsigned(char* out, uint64_t value) {
  char digits[20];
  char* p = digits + sizeof digits;
  while (value >= 100) {
    const unsigned pair = static_cast<unsigned>(value % 100) * 2;
    value /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (value >= 10) {
    const unsigned pair = static_cast<unsigned>(value) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + value);
  }
  const size_t n = static_cast<size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, n);
  return out + n;
}

// Writes `millionths` (the value times 10^6, already rounded) as
// "integer.dddddd".
char* WriteMillionths(char* out, uint64_t millionths) {
  out = WriteUnsigned(out, millionths / 1000000);
  unsigned fraction = static_cast<unsigned>(millionths % 1000000);
  *out = '.';
  for (int pair = 2; pair >= 0; --pair) {
    const unsigned two = (fraction % 100) * 2;
    fraction /= 100;
    out[1 + pair * 2] = kDigitPairs[two];
    out[2 + pair * 2] = kDigitPairs[two + 1];
  }
  return out + 7;
}

// |value| below 2^40: value * 10^6 stays below 2^60, so it is rounded in
// exact integer arithmetic. A finite double is m * 2^e with an integer m below
// 2^53; m * 10^6 needs at most 73 bits, held here in two 64-bit words so that
// the same code runs where no 128-bit type exists.
constexpr double kExactLimit = 1099511627776.0;  // 2^40

uint64_t RoundedMillionths(double magnitude) {
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biasedExponent = static_cast<int>(bits >> 52);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e;
  if (biasedExponent == 0) {
    e = -1074;  // subnormal
  } else {
    m |= uint64_t{1} << 52;
    e = biasedExponent - 1075;
  }
  // Drop trailing zero bits: a float widened to double then needs only
  // 64-bit arithmetic below.
  while ((m & 1) == 0) {
    m >>= 1;
    ++e;
  }
  if (e >= 0) return (m << e) * 1000000;  // an integer below 2^40

  const unsigned shift = static_cast<unsigned>(-e);
  // product = m * 10^6 as (high, low).
  const uint64_t mHigh = m >> 32;
  const uint64_t mLow = m & 0xffffffffu;
  const uint64_t a = mHigh * 1000000;  // below 2^41
  const uint64_t b = mLow * 1000000;   // below 2^52
  const uint64_t low = (a << 32) + b;
  const uint64_t high = (a >> 32) + (low < b ? 1 : 0);

  uint64_t quotient;
  bool above;  // remainder above half
  bool tie;    // remainder exactly half
  if (shift < 64) {
    quotient = (low >> shift) | (shift == 0 ? 0 : high << (64 - shift));
    const uint64_t remainder = low & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    // Remainder bits of `high` above `shift` are part of the quotient; the
    // quotient is below 2^60, so nothing of `high` reaches past it.
    above = remainder > half;
    tie = remainder == half;
  } else if (shift < 128) {
    const unsigned highShift = shift - 64;
    quotient = highShift < 64 ? high >> highShift : 0;
    const uint64_t remainderHigh = highShift == 0 ? 0 : high & ((uint64_t{1} << highShift) - 1);
    // half = 2^(shift - 1)
    uint64_t halfHigh, halfLow;
    if (shift == 64) {
      halfHigh = 0;
      halfLow = uint64_t{1} << 63;
    } else {
      halfHigh = uint64_t{1} << (shift - 65);
      halfLow = 0;
    }
    above = remainderHigh > halfHigh || (remainderHigh == halfHigh && low > halfLow);
    tie = remainderHigh == halfHigh && low == halfLow;
  } else {
    // The product is below 2^73 and half is at least 2^127: rounds to 0.
    return 0;
  }
  if (above || (tie && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

}  // namespace

char* FormatInt(char* out, int value) {
  uint64_t magnitude;
  if (value < 0) {
    *out++ = '-';
    magnitude = static_cast<uint64_t>(-static_cast<int64_t>(value));
  } else {
    magnitude = static_cast<uint64_t>(value);
  }
  return WriteUnsigned(out, magnitude);
}

char* FormatFixed6(char* out, double value) {
  if (value != value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits >> 63) != 0) *out++ = '-';
    std::memcpy(out, "nan", 3);
    return out + 3;
  }
  if (value == 0.0) {
    std::memcpy(out, "0.000000", 8);
    return out + 8;
  }
  const bool negative = value < 0.0;
  const double magnitude = negative ? -value : value;
  if (negative) *out++ = '-';
  if (magnitude > 1.7976931348623157e308) {
    std::memcpy(out, "inf", 3);
    return out + 3;
  }
  if (magnitude < kExactLimit) return WriteMillionths(out, RoundedMillionths(magnitude));
  // Large values: the standard library's exact conversion, which gives the
  // same digits as "%f" in the C locale.
  return std::to_chars(out, out + kMaxFixedLength - 1, magnitude, std::chars_format::fixed, 6).ptr;
}

}  // namespace ase
