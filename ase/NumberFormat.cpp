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

constexpr uint64_t kPowersOfTen[20] = {1u,
                                       10u,
                                       100u,
                                       1000u,
                                       10000u,
                                       100000u,
                                       1000000u,
                                       10000000u,
                                       100000000u,
                                       1000000000u,
                                       10000000000u,
                                       100000000000u,
                                       1000000000000u,
                                       10000000000000u,
                                       100000000000000u,
                                       1000000000000000u,
                                       10000000000000000u,
                                       100000000000000000u,
                                       1000000000000000000u,
                                       10000000000000000000u};

// Number of decimal digits of `value` (1 for 0).
inline int DigitCount(uint64_t value) {
  const int bits = 64 - __builtin_clzll(value | 1);
  const int guess = (bits * 1233) >> 12;  // floor(log10(2^bits)), at most one too high
  return guess + 1 - ((value | 1) < kPowersOfTen[guess] ? 1 : 0);
}

inline void WritePair(char* out, unsigned pair) { std::memcpy(out, kDigitPairs + pair * 2, 2); }

// Writes the `digits` decimal digits of `value` ending at `end`, two at a
// time from the right.
template <typename Unsigned>
inline void WriteDigitsBackwards(char* end, Unsigned value, int digits) {
  char* p = end;
  while (digits >= 2) {
    const Unsigned quotient = value / 100;
    p -= 2;
    WritePair(p, static_cast<unsigned>(value - quotient * 100));
    value = quotient;
    digits -= 2;
  }
  if (digits > 0) *--p = static_cast<char>('0' + value);
}

// Writes `value` without leading zeros and returns the end.
inline char* WriteUnsigned(char* out, uint64_t value) {
  const int digits = DigitCount(value);
  char* end = out + digits;
  // 32-bit arithmetic where it suffices: a 64-bit division is a library call
  // on 32-bit targets.
  if (value <= 0xffffffffu) {
    WriteDigitsBackwards(end, static_cast<uint32_t>(value), digits);
  } else {
    WriteDigitsBackwards(end, value, digits);
  }
  return end;
}

// Writes `millionths` (the value times 10^6, already rounded) as
// "integer.dddddd".
inline char* WriteMillionths(char* out, uint64_t millionths) {
  const uint64_t integer = millionths / 1000000;
  unsigned fraction = static_cast<unsigned>(millionths - integer * 1000000);
  out = WriteUnsigned(out, integer);
  out[0] = '.';
  const unsigned high = fraction / 10000;
  fraction -= high * 10000;
  const unsigned middle = fraction / 100;
  WritePair(out + 1, high);
  WritePair(out + 3, middle);
  WritePair(out + 5, fraction - middle * 100);
  return out + 7;
}

// |value| below 2^40: value * 10^6 stays below 2^60, so it is rounded in
// exact integer arithmetic, an exact tie to the even neighbour. A finite
// double is m * 2^e with an integer m below 2^53. With its trailing zero bits
// dropped, m of a float (24 bits) times 10^6 fits one 64-bit word; any m
// times 10^6 fits 73 bits, held then in two words so that the same code runs
// where no 128-bit type exists.
constexpr int kExactLimitExponent = 40;

// Rounds q + remainder / 2^shift to an integer, ties to even, where `above`
// and `tie` tell how the remainder compares with half.
inline uint64_t RoundHalfEven(uint64_t quotient, bool above, bool tie) {
  return quotient + ((above || (tie && (quotient & 1) != 0)) ? 1 : 0);
}

// `bits`: a positive, finite, nonzero double below 2^40.
inline uint64_t RoundedMillionths(uint64_t bits) {
  const int biasedExponent = static_cast<int>(bits >> 52);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e;
  if (biasedExponent == 0) {
    e = -1074;  // subnormal
  } else {
    m |= uint64_t{1} << 52;
    e = biasedExponent - 1075;
  }
  const int trailingZeros = __builtin_ctzll(m);
  m >>= trailingZeros;
  e += trailingZeros;
  if (e >= 0) return (m << e) * 1000000;  // an integer below 2^40

  const unsigned shift = static_cast<unsigned>(-e);
  if (m < (uint64_t{1} << 44)) {
    // One word: every float, and every double with few significant bits.
    const uint64_t product = m * 1000000;
    if (shift >= 64) {
      // The quotient is 0; the product is below 2^64, half is 2^(shift - 1).
      return shift == 64 && product > (uint64_t{1} << 63) ? 1 : 0;
    }
    const uint64_t remainder = product & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    return RoundHalfEven(product >> shift, remainder > half, remainder == half);
  }

  // product = m * 10^6 as (high, low).
  const uint64_t mHigh = m >> 32;
  const uint64_t mLow = m & 0xffffffffu;
  const uint64_t a = mHigh * 1000000;  // below 2^41
  const uint64_t b = mLow * 1000000;   // below 2^52
  const uint64_t low = (a << 32) + b;
  const uint64_t high = (a >> 32) + (low < b ? 1 : 0);

  if (shift < 64) {
    // Bits of `high` above `shift` are part of the quotient, which is below
    // 2^60, so nothing of `high` reaches past it.
    const uint64_t quotient = (low >> shift) | (high << (64 - shift));
    const uint64_t remainder = low & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    return RoundHalfEven(quotient, remainder > half, remainder == half);
  }
  if (shift < 128) {
    const unsigned highShift = shift - 64;
    const uint64_t quotient = high >> highShift;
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
    const bool above = remainderHigh > halfHigh || (remainderHigh == halfHigh && low > halfLow);
    const bool tie = remainderHigh == halfHigh && low == halfLow;
    return RoundHalfEven(quotient, above, tie);
  }
  // The product is below 2^73 and half is at least 2^127: rounds to 0.
  return 0;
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
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const uint64_t magnitudeBits = bits & ~(uint64_t{1} << 63);
  if (magnitudeBits < (uint64_t{1023 + kExactLimitExponent} << 52)) {
    if (magnitudeBits == 0) {
      std::memcpy(out, "0.000000", 8);  // either zero
      return out + 8;
    }
    *out = '-';
    out += negative ? 1 : 0;
    return WriteMillionths(out, RoundedMillionths(magnitudeBits));
  }
  if (negative) *out++ = '-';
  if (magnitudeBits > (uint64_t{0x7ff} << 52)) {
    std::memcpy(out, "nan", 3);
    return out + 3;
  }
  if (magnitudeBits == (uint64_t{0x7ff} << 52)) {
    std::memcpy(out, "inf", 3);
    return out + 3;
  }
  // Large values: the standard library's exact conversion, which gives the
  // same digits as "%f" in the C locale.
  const double magnitude = negative ? -value : value;
  return std::to_chars(out, out + kMaxFixedLength - 1, magnitude, std::chars_format::fixed, 6).ptr;
}

}  // namespace ase
