#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Files.h"
#include "PathNames.h"

namespace common {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* OpenNullStream() { return std::fopen("/dev/null", "w"); }

FileKind KindOf(const std::string& path, unsigned long long& size) {
  size = 0;
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return FileKind::kMissing;
  if (S_ISDIR(status.st_mode)) return FileKind::kDirectory;
  if (!S_ISREG(status.st_mode)) return FileKind::kOther;
  size = status.st_size > 0 ? static_cast<unsigned long long>(status.st_size) : 0;
  return FileKind::kRegular;
}

bool IsDirectory(const std::string& path) {
  unsigned long long size = 0;
  return KindOf(path, size) == FileKind::kDirectory;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string FileKey(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return path;
  const std::string name = BaseName(path);
  const std::string base = resolved;
  return base.back() == '/' ? base + name : base + "/" + name;
}

}  // namespace common
