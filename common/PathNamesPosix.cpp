// Paths on POSIX: components after each '/', and '/' the one separator.
#include "PathNames.h"

namespace common {

size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

bool IsSeparator(char c) { return c == '/'; }

char JoinSeparator(const std::string&) { return '/'; }

std::string ShownSpelling(const std::string& path) { return path; }

}  // namespace common
