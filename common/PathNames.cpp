/*
 * Splits, joins and compares path text without touching the file system. The platform's rules come
 * in through NameStart and JoinSeparator, so the code here stays the same on each.
 */
#include "PathNames.h"

namespace common {

namespace {

// Where `path`'s last extension starts, or npos.
size_t ExtensionStart(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  // The dot must lie past the name's start: in "dir.d/file" it is at 3 and the name at 6, so there
  // is no extension.
  return dot != std::string::npos && dot > NameStart(path) ? dot : std::string::npos;
}

}  // namespace

std::string JoinedPath(const std::string& directory, const std::string& relative) {
  if (directory.empty()) return relative;
  const char separator = JoinSeparator(directory);
  std::string path = directory;
  // For "dir/" NameStart gives 4, its size, so no second separator is added.
  if (NameStart(directory) != directory.size()) path += separator;
  for (const char c : relative) path += c == '/' ? separator : c;
  return path;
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
    // Only `text` is lowered, so a capital in `suffix` never matches.
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace common
