// Number text of the ASE file, the same bytes on every platform.
//
// The common cases (ints, and values below 2^32 / 10^6 whose mantissa has at
// most 43 significant bits, which takes in every float) are written by the
// inline code here; the rest is in NumberFormat.cpp.
#ifndef ASE_NUMBER_FORMAT_H
#define ASE_NUMBER_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ase {

// Room that FormatInt needs: a sign and ten digits.
constexpr size_t kMaxIntLength = 11;
// Room that FormatFixed6 needs: sign, 309 integer digits, point, 6 decimals.
constexpr size_t kMaxFixedLength = 320;

// Writes `value` in decimal as "%d" does and returns the end of the text.
// `out` must have room for kMaxIntLength chars; no terminator is written.
inline char* FormatInt(char* out, int value);

// Writes `value` as "%f" does: fixed notation, six decimals, correctly
// rounded with an exact tie going to the even neighbour (1/128 gives
// "0.007812"). A zero of either sign is "0.000000"; every other negative
// value keeps its minus, also when it rounds to zero ("-0.000000").
// Not-a-number is "nan" or "-nan" and infinities "inf" or "-inf".
// `out` must have room for kMaxFixedLength chars; no terminator is written.
inline char* FormatFixed6(char* out, double value);

namespace detail {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void WritePair(char* out, uint32_t pair) { std::memcpy(out, kDigitPairs + pair * 2, 2); }

// Writes the four digits of `value` (below 10^4), leading zeros included.
inline void WriteFour(char* out, uint32_t value) {
  const uint32_t high = value / 100;
  WritePair(out, high);
  WritePair(out + 2, value - high * 100);
}

// Writes `value` (below 10^4) without leading zeros and returns the end.
inline char* WriteUpToFour(char* out, uint32_t value) {
  if (value < 100) {
    if (value < 10) {
      *out = static_cast<char>('0' + value);
      return out + 1;
    }
    WritePair(out, value);
    return out + 2;
  }
  const uint32_t high = value / 100;
  const uint32_t low = value - high * 100;
  if (value < 1000) {
    *out = static_cast<char>('0' + high);
    WritePair(out + 1, low);
    return out + 3;
  }
  WritePair(out, high);
  WritePair(out + 2, low);
  return out + 4;
}

// Writes `value` without leading zeros and returns the end. Consecutive
// numbers mostly have the same length, so the branches are well predicted.
inline char* WriteUnsigned32(char* out, uint32_t value) {
  if (value < 10000) return WriteUpToFour(out, value);
  if (value < 1000000) {
    // Five or six digits, as pairs from fixed point (see WriteFraction).
    uint64_t fixed = uint64_t{value} * 429497u;
    const uint32_t high = static_cast<uint32_t>(fixed >> 32);
    if (high < 10) {
      *out++ = static_cast<char>('0' + high);
    } else {
      WritePair(out, high);
      out += 2;
    }
    fixed = (fixed & 0xffffffffu) * 100;
    WritePair(out, static_cast<uint32_t>(fixed >> 32));
    fixed = (fixed & 0xffffffffu) * 100;
    WritePair(out + 2, static_cast<uint32_t>(fixed >> 32));
    return out + 4;
  }
  if (value < 100000000) {
    const uint32_t high = value / 10000;
    out = WriteUpToFour(out, high);
    WriteFour(out, value - high * 10000);
    return out + 4;
  }
  const uint32_t high = value / 100000000;  // at most 42
  out = WriteUpToFour(out, high);
  const uint32_t low = value - high * 100000000;
  const uint32_t lowHigh = low / 10000;
  WriteFour(out, lowHigh);
  WriteFour(out + 4, low - lowHigh * 10000);
  return out + 8;
}

// Writes "." and the six decimals of `fraction` (below 10^6). One multiply
// turns the fraction into fixed point with 32 fraction bits (the constant is
// 2^32 / 10^4 rounded up, exact for every fraction: see the tests); each
// digit pair is then the integer part, after a multiply by 100 of the rest.
inline char* WriteFraction(char* out, uint32_t fraction) {
  out[0] = '.';
  uint64_t fixed = uint64_t{fraction} * 429497u;
  WritePair(out + 1, static_cast<uint32_t>(fixed >> 32));
  fixed = (fixed & 0xffffffffu) * 100;
  WritePair(out + 3, static_cast<uint32_t>(fixed >> 32));
  fixed = (fixed & 0xffffffffu) * 100;
  WritePair(out + 5, static_cast<uint32_t>(fixed >> 32));
  return out + 7;
}

// Below 2^40 a value times 10^6 stays below 2^60 and is rounded exactly in
// integer arithmetic; larger values go through the standard library.
constexpr int kExactLimitExponent = 40;

// `magnitudeBits`: the bits of a positive, finite double of at least 2^40.
char* FormatLargeFixed6(char* out, uint64_t magnitudeBits);

// m * 2^-shift * 10^6 rounded to an integer, ties to even, for an odd
// m below 2^53 and a shift above 0, in two words.
uint64_t RoundedMillionthsWide(uint64_t m, unsigned shift);

// Writes millionths of at least 2^32 as "integer.dddddd".
char* WriteMillionthsWide(char* out, uint64_t millionths);

// `bits`: a positive, finite, nonzero double below 2^40. Returns the value
// times 10^6, rounded to an integer with a tie going to the even one.
inline uint64_t RoundedMillionths(uint64_t bits) {
  // The value is m * 2^e with an integer m below 2^53.
  const int biasedExponent = static_cast<int>(bits >> 52);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e;
  if (biasedExponent == 0) {
    e = -1074;  // subnormal
  } else {
    m |= uint64_t{1} << 52;
    e = biasedExponent - 1075;
  }
  // With its trailing zero bits dropped, m of a float has 24 bits at most.
  const int trailingZeros = __builtin_ctzll(m);
  m >>= trailingZeros;
  e += trailingZeros;
  if (e >= 0) return (m << e) * 1000000;  // an integer below 2^40

  const unsigned shift = static_cast<unsigned>(-e);
  if (m >= (uint64_t{1} << 43)) {
    // A double of full precision, such as a computed face normal. The
    // product m * 10^6 is t * 2^32 + low; for a shift of 33 to 64 the
    // quotient is t >> (shift - 32) and the remainder fits one word.
    if (shift <= 32 || shift > 64) return RoundedMillionthsWide(m, shift);
    const uint64_t b = (m & 0xffffffffu) * 1000000;
    const uint64_t t = (m >> 32) * 1000000 + (b >> 32);
    const unsigned s = shift - 32;
    const uint64_t quotient = t >> s;
    const uint64_t remainder = ((t & ((uint64_t{1} << s) - 1)) << 32) | (b & 0xffffffffu);
    const uint64_t half = uint64_t{1} << (shift - 1);
    const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
    return quotient + (up ? 1 : 0);
  }
  // m * 10^6 fits one word with room for adding half.
  const uint64_t product = m * 1000000;
  if (shift >= 64) {
    // The quotient is 0; the product is below 2^63, half is 2^(shift - 1).
    return 0;
  }
  // Adding half, less one unless the quotient is odd, rounds a tie to even.
  const uint64_t half = uint64_t{1} << (shift - 1);
  return (product + half - 1 + ((product >> shift) & 1)) >> shift;
}

// `product` * 2^-shift rounded to an integer, a tie to the even one, for a
// shift of 1 to 63 and a product and half of 2^shift that add up below 2^64.
inline uint32_t RoundedShift(uint64_t product, unsigned shift) {
  // Adding half, less one unless the quotient is odd, rounds a tie to even.
  const uint64_t half = uint64_t{1} << (shift - 1);
  return static_cast<uint32_t>((product + half - 1 + ((product >> shift) & 1)) >> shift);
}

// The millionths, rounded, of a positive double from 2^-22 to below 2^12
// with `biasedExponent`: m * 2^-shift with a 53-bit m and a shift of 41 to
// 74. The product m * 10^6 needs 73 bits; it is taken in two parts that
// each fit a word, and in 32-bit multiplies where the machine has no wider
// ones: m = high * 2^21 + low, so m * 10^6 = a * 2^21 + rest with
// a = high * 10^6 + (low * 10^6 >> 21) and rest the low 21 bits of
// low * 10^6. The quotient is a >> (shift - 21); what is left below it is
// above half when a's remainder is, or equals half and `rest` is not 0.
inline uint32_t RoundedMillionthsMidRange(uint64_t magnitudeBits, uint64_t biasedExponent) {
  const uint64_t m = (magnitudeBits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const uint32_t high = static_cast<uint32_t>(m >> 21);  // below 2^32
  const uint32_t low = static_cast<uint32_t>(m) & ((uint32_t{1} << 21) - 1);
  const uint64_t lowProduct = uint64_t{low} * 1000000u;               // below 2^41
  const uint64_t a = uint64_t{high} * 1000000u + (lowProduct >> 21);  // below 2^53
  const bool rest = (lowProduct & ((uint64_t{1} << 21) - 1)) != 0;
  const unsigned shift = static_cast<unsigned>(1075 - biasedExponent) - 21;  // 20 to 53
  // Adding half, less one unless the quotient is odd or something is left
  // below a, rounds a tie to even and anything above a tie up.
  const uint64_t half = uint64_t{1} << (shift - 1);
  const uint64_t odd = (a >> shift) & 1;
  return static_cast<uint32_t>((a + half - 1 + (odd | (rest ? 1u : 0u))) >> shift);
}

}  // namespace detail

inline char* FormatInt(char* out, int value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  return detail::WriteUnsigned32(out, magnitude);
}

inline char* FormatFixed6(char* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint64_t magnitudeBits = bits & ~(uint64_t{1} << 63);
  // Nearly every number of a file lies from 2^-22 to 2^12 (positions,
  // normals, texture coordinates), where the millionths fit 32 bits.
  constexpr uint64_t kFastLowest = 1023 - 22;
  constexpr uint64_t kFastSpan = 22 + 12;
  const uint64_t biasedExponent = magnitudeBits >> 52;
  if (biasedExponent - kFastLowest < kFastSpan) {
    *out = '-';
    out += bits >> 63;
    uint32_t millionths;
    constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;
    if ((magnitudeBits & kBelowFloat) == 0) {
      // A float's value (most numbers come from the host's floats):
      // m * 2^-shift with a 24-bit m and a shift of 12 to 45, so m * 10^6
      // and half of 2^shift fit one word.
      const uint32_t m = static_cast<uint32_t>((magnitudeBits & ((uint64_t{1} << 52) - 1)) >> 29) |
                         (uint32_t{1} << 23);
      const unsigned shift = static_cast<unsigned>(1046 - biasedExponent);
      millionths = detail::RoundedShift(uint64_t{m} * 1000000u, shift);
    } else {
      millionths = detail::RoundedMillionthsMidRange(magnitudeBits, biasedExponent);
    }
    if (millionths < 1000000) {
      *out = '0';
      return detail::WriteFraction(out + 1, millionths);
    }
    const uint32_t integer = millionths / 1000000;  // at most 4096
    return detail::WriteFraction(detail::WriteUpToFour(out, integer),
                                 millionths - integer * 1000000);
  }
  constexpr uint64_t kLimitBits = uint64_t{1023 + detail::kExactLimitExponent} << 52;
  // Zero (which wraps around) and large values in one test.
  if (magnitudeBits - 1 >= kLimitBits - 1) {
    if (magnitudeBits == 0) {
      std::memcpy(out, "0.000000", 8);  // either zero
      return out + 8;
    }
    *out = '-';
    out += bits >> 63;
    return detail::FormatLargeFixed6(out, magnitudeBits);
  }
  *out = '-';
  out += bits >> 63;
  const uint64_t millionths = detail::RoundedMillionths(magnitudeBits);
  if (millionths < 1000000) {
    *out = '0';  // normals, texture coordinates
    return detail::WriteFraction(out + 1, static_cast<uint32_t>(millionths));
  }
  if (millionths > 0xffffffffu) return detail::WriteMillionthsWide(out, millionths);
  // 32-bit arithmetic from here: a 64-bit division is a library call on
  // 32-bit targets.
  const uint32_t small = static_cast<uint32_t>(millionths);
  const uint32_t integer = small / 1000000;
  return detail::WriteFraction(detail::WriteUnsigned32(out, integer), small - integer * 1000000);
}

}  // namespace ase

#endif  // ASE_NUMBER_FORMAT_H
