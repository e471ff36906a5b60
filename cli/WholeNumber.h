// The command's one reading of a whole-number option value.
#ifndef CLI_WHOLE_NUMBER_H
#define CLI_WHOLE_NUMBER_H

#include <charconv>
#include <string_view>

namespace cli {

// Parses `text` as a whole number from `low` to `high`, written as plain
// digits (no sign, no blank, nothing after). False, leaving `value` as it
// was, when it is not one.
template <typename Number>
bool ParseWholeNumber(std::string_view text, Number low, Number high, Number& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  Number parsed{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, parsed);
  if (result.ec != std::errc() || result.ptr != end || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

}  // namespace cli

#endif  // CLI_WHOLE_NUMBER_H
