// Paths on Windows: a last component after the last '/' or '\\', or after
// the drive of a path like "C:name", which names a file in drive C's current
// directory; '\\' the separator of joins and of the paths shown.
#include "PathNames.h"

namespace common {

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `path` is spelled as Windows spells paths: with a '\\' or after a
// drive ("C:", "C:/models").
bool InWindowsSpelling(const std::string& path) {
  return path.find('\\') != std::string::npos ||
         (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0]));
}

}  // namespace

size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) return slash + 1;
  return path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0]) ? 2 : 0;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char JoinSeparator(const std::string& directory) {
  const bool slashesAlone =
      directory.find('/') != std::string::npos && !InWindowsSpelling(directory);
  return slashesAlone ? '/' : '\\';
}

std::string ShownSpelling(const std::string& path) {
  if (!InWindowsSpelling(path)) return path;
  std::string shown = path;
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

}  // namespace common
