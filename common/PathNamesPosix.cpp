// Where a path's last component starts, on POSIX: after its last '/'.
#include "PathNames.h"

namespace common {

size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

bool IsSeparator(char c) { return c == '/'; }

}  // namespace common
