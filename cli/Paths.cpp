#include "Paths.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "PathNames.h"
#include "TargetPath.h"

namespace cli {

std::string DefaultOutput(const std::string& input) {
  return common::WithoutExtension(input) + ".ase";
}

std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string OutputPathOf(const std::string& input, const std::string& output,
                         bool outputIsDirectory) {
  if (output.empty()) return DefaultOutput(input);
  if (outputIsDirectory) return InDirectory(output, common::BaseName(DefaultOutput(input)));
  return output;
}

std::string PreviewPathOf(const std::string& input, const std::string& png, bool pngIsDirectory) {
  if (png.empty()) return "";
  if (pngIsDirectory) {
    return InDirectory(png, common::BaseName(common::WithoutExtension(input)) + ".png");
  }
  return png;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string FileKey(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return path;
  return InDirectory(resolved, common::BaseName(path));
}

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
