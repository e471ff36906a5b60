/*
 * Answers questions about files through direct POSIX calls, handing path bytes over unchanged. No
 * state is kept between calls except errno, which carries the reason for a failed open, listing or
 * removal, while MakeDirectory returns it. IsDirectory rests on KindOf and AbsolutePath on
 * FileKey, so a change to either base reaches both.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileKind KindOfOpen(std::FILE* file, unsigned long long& size) {
  size = 0;
  struct stat status;
  if (fstat(fileno(file), &status) != 0) return FileKind::kMissing;
  if (S_ISDIR(status.st_mode)) return FileKind::kDirectory;
  if (!S_ISREG(status.st_mode)) return FileKind::kOther;
  size = status.st_size > 0 ? static_cast<unsigned long long>(status.st_size) : 0;
  return FileKind::kRegular;
}

FileKind KindOfEntry(const std::string& path, bool& isLink) {
  isLink = false;
  struct stat status;
  // lstat describes the link itself, so a link to a folder is neither directory nor regular file
  // and ends as kOther.
  if (lstat(path.c_str(), &status) != 0) return FileKind::kMissing;
  isLink = S_ISLNK(status.st_mode);
  if (S_ISDIR(status.st_mode)) return FileKind::kDirectory;
  return S_ISREG(status.st_mode) ? FileKind::kRegular : FileKind::kOther;
}

bool DirectoryNames(const std::string& path, std::vector<std::string>& names) {
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return false;
  // readdir returns null both at the end and on failure; only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  // Saved first because closedir may overwrite errno. On a failure, names read so far stay in
  // `names`.
  const int readError = errno;
  closedir(directory);
  errno = readError;
  return readError == 0;
}

int MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool IsDirectory(const std::string& path) {
  unsigned long long size = 0;
  return KindOf(path, size) == FileKind::kDirectory;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string AbsolutePath(const std::string& path) { return FileKey(path); }

// Only the directory is resolved, so the file need not exist and a link in the last component is
// kept. "a.obj" resolves ".", "/a.obj" resolves "/" and "dir/a.obj" resolves "dir".
std::string FileKey(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return path;
  const std::string name = BaseName(path);
  const std::string base = resolved;
  // A root directory already ends in '/', so "/a.obj" does not become "//a.obj".
  return base.back() == '/' ? base + name : base + "/" + name;
}

}  // namespace common
