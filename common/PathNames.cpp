#include "PathNames.h"

namespace common {

namespace {

// Where `path`'s last extension starts, or npos.
size_t ExtensionStart(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && dot > NameStart(path) ? dot : std::string::npos;
}

}  // namespace

size_t NameStart(const std::string& path) {
#ifdef _WIN32
  // '\' separates as '/' does, and "C:name" is a name on drive C.
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos && path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    return 2;
  }
#else
  const size_t slash = path.find_last_of('/');
#endif
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string BaseName(const std::string& path) { return path.substr(NameStart(path)); }

std::string Extension(const std::string& path) {
  const size_t dot = ExtensionStart(path);
  return dot == std::string::npos ? "" : path.substr(dot);
}

std::string WithoutExtension(const std::string& path) {
  const size_t dot = ExtensionStart(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace common
