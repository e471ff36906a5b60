// The target file on POSIX systems: a descriptor written directly, a
// temporary file beside the target renamed onto it, the directory synced.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "OutputFile.h"

namespace ase {
namespace {

// Length of the directory part of `path`, its last separator included.
size_t DirectoryLength(const char* path) {
  size_t n = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/') n = i + 1;
  }
  return n;
}

// Creates a new file in the directory that the first `directoryLength`
// chars of `path` name, with a name of its own written into `path` after
// them, for writing. Its mode is 0666 less the process's umask, applied by
// the kernel as for any new file. The descriptor, or -1 with errno set.
int CreateTemporary(char* path, size_t directoryLength) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned long long sequence = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                              (static_cast<unsigned long long>(getpid()) << 40) ^
                              (++sequence * 0x9E3779B97F4A7C15ull);
    char* name = path + directoryLength;
    std::memcpy(name, ".ase-export-", 12);
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      name[12 + i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    name[18] = '\0';
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Follows the chain of symbolic links that starts at `path` (each link's
// text read relative to the link's own directory) to the name at its end,
// which is not a link, and writes that name into `path`. False with errno set
// when the chain cannot be followed or is too long.
bool FollowLinks(char* path) {
  for (int hop = 0; hop < 40; ++hop) {
    char link[OutputFile::kMaxPath];
    const ssize_t n = readlink(path, link, sizeof link);
    // Not a link (EINVAL), or nothing there yet (ENOENT): the end.
    if (n < 0) return errno == EINVAL || errno == ENOENT;
    const size_t length = static_cast<size_t>(n);
    const size_t keep = link[0] == '/' ? 0 : DirectoryLength(path);
    if (length >= sizeof link || keep + length >= OutputFile::kMaxPath) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memcpy(path + keep, link, length);
    path[keep + length] = '\0';
  }
  errno = ELOOP;
  return false;
}

// Flushes the directory entry of a file just renamed into `path` to the
// disk, so that the rename survives a power cut. Best effort: the file's own
// bytes are already on the disk, and some file systems cannot sync a
// directory at all.
void SyncDirectoryOf(const char* path) {
  char directory[OutputFile::kMaxPath];
  const size_t n = DirectoryLength(path);
  if (n == 0) {
    std::memcpy(directory, ".", 2);
  } else {
    std::memcpy(directory, path, n);
    directory[n] = '\0';
  }
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool OutputFile::IsOpen() const { return fd_ >= 0; }

bool OutputFile::SyncFile() {
  // A device or a pipe written directly cannot be synced (EINVAL); nor need it.
  if (fsync(fd_) != 0 && !(direct_ && (errno == EINVAL || errno == EROFS))) return Fail(errno);
  return true;
}

bool OutputFile::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) return Fail(EIO);
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int OutputFile::CloseFile() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : (errno != 0 ? errno : EIO);
}

bool OutputFile::Open(const char* path) {
  if (const int error = Injected(WritePoint::Open)) return Fail(error);
  if (!CopyPath(target_, path)) return Fail(ENAMETOOLONG);

  struct stat status;
  bool exists = lstat(path, &status) == 0;
  if (exists && S_ISLNK(status.st_mode)) {
    // The file the link points to is replaced, not the link. A dangling link
    // gets its file made where it points, through a temporary file as any
    // new target, so that a failed export leaves nothing there.
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) {
      if (!CopyPath(target_, resolved)) return Fail(ENAMETOOLONG);
    } else if (!FollowLinks(target_)) {
      return Fail(errno);
    }
    exists = stat(target_, &status) == 0;
  }
  if (exists && S_ISDIR(status.st_mode)) return Fail(EISDIR);
  if (exists && !S_ISREG(status.st_mode)) direct_ = true;
  // Renaming over a file needs no write permission on it: refuse a target the
  // user may not write, as opening it for writing would.
  if (exists && !direct_ && faccessat(AT_FDCWD, target_, W_OK, AT_EACCESS) != 0) {
    return Fail(errno);
  }

  if (direct_) {
    fd_ = open(target_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return Fail(errno);
    return true;
  }

  const size_t directoryLength = DirectoryLength(target_);
  if (directoryLength + sizeof ".ase-export-XXXXXX" > kMaxPath) return Fail(ENAMETOOLONG);
  std::memcpy(temporary_, target_, directoryLength);
  fd_ = CreateTemporary(temporary_, directoryLength);
  if (fd_ < 0) {
    temporary_[0] = '\0';
    return Fail(errno);
  }
  // A new target gets the mode of any new file; one that exists keeps its.
  if (exists && fchmod(fd_, status.st_mode & 07777) != 0) return Fail(errno);
  return true;
}

bool OutputFile::ReplaceTarget() {
  if (std::rename(temporary_, target_) != 0) return Fail(errno);
  temporary_[0] = '\0';
  SyncDirectoryOf(target_);
  return true;
}

}  // namespace ase
