#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TargetPath.h"

namespace ase {
namespace {

bool CopyPath(char* to, const char* from) {
  const size_t n = std::strlen(from);
  if (n >= Target::kMaxPath) return false;
  std::memcpy(to, from, n + 1);
  return true;
}

// The descriptor number that ends `path` after `prefix`, or -1.
int NumberAfter(const char* path, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(path, prefix, n) != 0 || path[n] == '\0') return -1;
  long number = 0;
  for (const char* c = path + n; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || number > 1000000) return -1;
    number = number * 10 + (*c - '0');
  }
  return static_cast<int>(number);
}

// The descriptor of this process that `path` names by one of the system's
// names for it, or -1.
int DescriptorNamedBy(const char* path) {
  if (std::strcmp(path, "/dev/stdout") == 0) return 1;
  if (std::strcmp(path, "/dev/stderr") == 0) return 2;
  int fd = NumberAfter(path, "/dev/fd/");
  if (fd < 0) fd = NumberAfter(path, "/proc/self/fd/");
  if (fd < 0) {
    char own[64];
    const int n = std::snprintf(own, sizeof own, "/proc/%ld/fd/", static_cast<long>(getpid()));
    if (n > 0 && static_cast<size_t>(n) < sizeof own) fd = NumberAfter(path, own);
  }
  return fd;
}

// Follows the chain of symbolic links that starts at `path` (each link's
// text read relative to the link's own directory) to the name at its end,
// which is not a link, and writes that name into `path`; stops early, with
// the descriptor in `descriptor`, at a name of one of this process's
// descriptors. False with errno set when the chain cannot be followed or is
// too long.
bool FollowLinks(char* path, int& descriptor) {
  for (int hop = 0; hop < 40; ++hop) {
    descriptor = DescriptorNamedBy(path);
    if (descriptor >= 0) return true;
    char link[Target::kMaxPath];
    const ssize_t n = readlink(path, link, sizeof link);
    // Not a link (EINVAL), or nothing there yet (ENOENT): the end.
    if (n < 0) return errno == EINVAL || errno == ENOENT;
    const size_t length = static_cast<size_t>(n);
    const size_t keep = link[0] == '/' ? 0 : DirectoryLength(path);
    if (length >= sizeof link || keep + length >= Target::kMaxPath) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memmove(path + keep, link, length);
    path[keep + length] = '\0';
  }
  errno = ELOOP;
  return false;
}

}  // namespace

bool ResolveTarget(const char* path, Target& target) {
  target = Target();
  if (!CopyPath(target.path, path)) {
    errno = ENAMETOOLONG;
    return false;
  }
  struct stat status;
  const bool isLink = lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
  int descriptor = DescriptorNamedBy(path);
  char followed[Target::kMaxPath];
  std::memcpy(followed, target.path, sizeof followed);
  if (descriptor < 0 && isLink && !FollowLinks(followed, descriptor)) return false;
  if (descriptor >= 0 && fcntl(descriptor, F_GETFL) != -1) {
    target.kind = TargetKind::kDescriptor;
    target.descriptor = descriptor;
    return true;
  }
  // Through the system's own links too (a descriptor of another process).
  if (stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    target.kind = TargetKind::kInPlace;
    return true;
  }
  if (!isLink) return true;
  // The file the link points to is replaced, not the link; a dangling link
  // gets its file made where it points.
  char resolved[PATH_MAX];
  if (realpath(path, resolved) != nullptr) {
    if (!CopyPath(target.path, resolved)) {
      errno = ENAMETOOLONG;
      return false;
    }
  } else {
    std::memcpy(target.path, followed, sizeof followed);
  }
  return true;
}

size_t DirectoryLength(const char* path) {
  size_t n = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/') n = i + 1;
  }
  return n;
}

}  // namespace ase
