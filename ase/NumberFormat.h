// Number text of the ASE file, the same bytes on every platform.
#ifndef ASE_NUMBER_FORMAT_H
#define ASE_NUMBER_FORMAT_H

#include <cstddef>

namespace ase {

// Room that FormatInt needs: a sign and ten digits.
constexpr size_t kMaxIntLength = 11;
// Room that FormatFixed6 needs: sign, 309 integer digits, point, 6 decimals.
constexpr size_t kMaxFixedLength = 320;

// Writes `value` in decimal as "%d" does and returns the end of the text.
// `out` must have room for kMaxIntLength chars; no terminator is written.
char* FormatInt(char* out, int value);

// Writes `value` as "%f" does: fixed notation, six decimals, correctly
// rounded with an exact tie going to the even neighbour (1/128 gives
// "0.007812"). A zero of either sign is "0.000000"; every other negative
// value keeps its minus, also when it rounds to zero ("-0.000000").
// Not-a-number is "nan" or "-nan" and infinities "inf" or "-inf".
// `out` must have room for kMaxFixedLength chars; no terminator is written.
char* FormatFixed6(char* out, double value);

}  // namespace ase

#endif  // ASE_NUMBER_FORMAT_H
