// A count with its noun, for the lines the command prints.
#ifndef COMMON_COUNTED_H
#define COMMON_COUNTED_H

#include <string>

namespace common {

// "1 vertex", "3 vertices": `count` and `one` or `many` as it calls for.
template <typename Count>
std::string Counted(Count count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace common

#endif  // COMMON_COUNTED_H
