// The keys of inputs and written files on POSIX: links followed, as the
// output file follows them (ase/TargetPath.h).
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "Paths.h"
#include "TargetPath.h"

namespace cli {

std::string InputKey(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  return FileKey(path);
}

std::string WrittenKey(const std::string& path, std::string& through) {
  through.clear();
  ase::Target target;
  if (!ase::ResolveTarget(path.c_str(), target)) return FileKey(path);
  if (target.kind != ase::TargetKind::kFile) return "";
  const std::string key = FileKey(target.path);
  struct stat status;
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) through = key;
  return key;
}

}  // namespace cli
