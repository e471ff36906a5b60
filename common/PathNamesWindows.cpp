// Where a path's last component starts, on Windows: after its last '/' or
// '\\', or after the drive of a path like "C:name", which names a file in
// drive C's current directory.
#include "PathNames.h"

namespace common {

size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) return slash + 1;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive ? 2 : 0;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace common
