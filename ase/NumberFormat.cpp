#include "NumberFormat.h"

#include <charconv>

namespace ase {
namespace detail {

char* FormatLargeFixed6(char* out, uint64_t magnitudeBits) {
  constexpr uint64_t kInfinityBits = uint64_t{0x7ff} << 52;
  if (magnitudeBits > kInfinityBits) {
    std::memcpy(out, "nan", 3);
    return out + 3;
  }
  if (magnitudeBits == kInfinityBits) {
    std::memcpy(out, "inf", 3);
    return out + 3;
  }
  // The standard library's exact conversion, which gives the same digits as
  // "%f" in the C locale.
  double magnitude;
  std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
  return std::to_chars(out, out + kMaxFixedLength - 1, magnitude, std::chars_format::fixed, 6).ptr;
}

// m * 10^6 needs up to 73 bits, held here in two 64-bit words so that the
// same code runs where no 128-bit type exists.
uint64_t RoundedMillionthsWide(uint64_t m, unsigned shift) {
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
    // Bits of `high` above `shift` are part of the quotient, which is below
    // 2^60, so nothing of `high` reaches past it.
    quotient = (low >> shift) | (high << (64 - shift));
    const uint64_t remainder = low & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    above = remainder > half;
    tie = remainder == half;
  } else if (shift < 128) {
    const unsigned highShift = shift - 64;
    quotient = high >> highShift;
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
  return quotient + ((above || (tie && (quotient & 1) != 0)) ? 1 : 0);
}

char* WriteMillionthsWide(char* out, uint64_t millionths) {
  uint64_t integer = millionths / 1000000;  // below 2^40: at most 13 digits
  const uint32_t fraction = static_cast<uint32_t>(millionths - integer * 1000000);
  char digits[16];
  char* p = digits + sizeof digits;
  while (integer >= 100) {
    const uint64_t quotient = integer / 100;
    p -= 2;
    WritePair(p, static_cast<uint32_t>(integer - quotient * 100));
    integer = quotient;
  }
  if (integer >= 10) {
    p -= 2;
    WritePair(p, static_cast<uint32_t>(integer));
  } else {
    *--p = static_cast<char>('0' + integer);
  }
  const size_t n = static_cast<size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, n);
  return WriteFraction(out + n, fraction);
}

}  // namespace detail
}  // namespace ase
