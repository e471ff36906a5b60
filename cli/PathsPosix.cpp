// The keys of inputs and written files on POSIX: links followed, as the
// output file follows them (ase/TargetPath.h).
#include <sys/stat.h>
#include <unistd.h>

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

bool NamesStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat standardOutput, target;
  if (fstat(STDOUT_FILENO, &standardOutput) != 0) return false;
  ase::Target resolved;
  if (ase::ResolveTarget(path.c_str(), resolved) && resolved.kind == ase::TargetKind::kDescriptor) {
    if (resolved.descriptor == STDOUT_FILENO) return true;
    if (fstat(resolved.descriptor, &target) != 0) return false;
  } else if (stat(path.c_str(), &target) != 0) {
    return false;
  }
  return target.st_dev == standardOutput.st_dev && target.st_ino == standardOutput.st_ino;
}

bool IsRegularTarget(const std::string& path) {
  if (path == "-") return false;
  ase::Target target;
  // A chain of links that cannot be followed fails when the file is opened.
  return !ase::ResolveTarget(path.c_str(), target) || target.kind == ase::TargetKind::kFile;
}

}  // namespace cli
