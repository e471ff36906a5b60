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
#include "TargetPath.h"

namespace ase {
namespace {

// Writes a name of its own for a temporary file, ".ase-export-" and six
// random letters, into `path` after its first `directoryLength` chars.
void MakeTemporaryName(char* path, size_t directoryLength) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned long long sequence = 0;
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
}

// Creates a new file in the directory that the first `directoryLength`
// chars of `path` name, for writing, its mode 0666 less the process's umask
// (applied by the kernel as for any new file). Where the file system allows
// it the file has no name yet (O_TMPFILE): killed however it is, the
// process leaves nothing behind, and `path` stays the directory alone, with
// `unnamed` set. Otherwise it gets a name of its own, written into `path`
// after the directory; each name is given to `nameFile` before the file is
// made, and null once none is. The descriptor, or -1 with errno set.
int CreateTemporary(char* path, size_t directoryLength, void (*nameFile)(const char* path),
                    bool& unnamed) {
  char directory[OutputFile::kMaxPath];
  std::memcpy(directory, path, directoryLength);
  const size_t end = directoryLength == 0 ? 1 : directoryLength;
  if (directoryLength == 0) directory[0] = '.';
  directory[end] = '\0';
  unnamed = false;
  const int fd = open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    unnamed = true;
    path[directoryLength] = '\0';
    return fd;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    MakeTemporaryName(path, directoryLength);
    nameFile(path);
    const int named = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (named >= 0) return named;
    if (errno != EEXIST) {
      const int error = errno;
      nameFile(nullptr);
      errno = error;
      return -1;
    }
  }
  nameFile(nullptr);
  errno = EEXIST;
  return -1;
}

// Gives the unnamed file open at `fd` a name of its own in the directory
// that the first `directoryLength` chars of `path` name, written into `path`
// after them, and to `nameFile` before it is linked. False with errno set
// when it cannot be linked.
bool NameTemporary(int fd, char* path, size_t directoryLength, void (*nameFile)(const char* path)) {
  char descriptor[64];
  std::snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    MakeTemporaryName(path, directoryLength);
    nameFile(path);
    // Without /proc, a process that may read any file can link by the
    // descriptor itself.
    if (linkat(AT_FDCWD, descriptor, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0 ||
        (errno != EEXIST && linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0)) {
      return true;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  nameFile(nullptr);
  path[0] = '\0';
  errno = error;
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
  // An unnamed temporary file gets its name once its bytes are on the disk,
  // just before it takes the target's place.
  if (unnamed_) {
    unnamed_ = false;
    const size_t directoryLength = DirectoryLength(target_);
    std::memcpy(temporary_, target_, directoryLength);
    if (!NameTemporary(fd_, temporary_, directoryLength, &OutputFile::NameTemporaryFile)) {
      return Fail(errno);
    }
  }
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

  // Where the bytes go, as the command plans it (TargetPath.h). A dangling
  // link gets its file made where it points, through a temporary file as
  // any new target, so that a failed export leaves nothing there.
  Target resolved;
  if (!ResolveTarget(path, resolved)) return Fail(errno);
  if (resolved.kind == TargetKind::kDescriptor) {
    direct_ = true;
    const int mode = fcntl(resolved.descriptor, F_GETFL);
    if ((mode & O_ACCMODE) == O_RDONLY) return Fail(EBADF);
    fd_ = fcntl(resolved.descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return Fail(errno);
    return true;
  }
  if (resolved.kind == TargetKind::kInPlace) {
    direct_ = true;
    fd_ = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return Fail(errno);
    return true;
  }
  if (!CopyPath(target_, resolved.path)) return Fail(ENAMETOOLONG);
  struct stat status;
  const bool exists = stat(target_, &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return Fail(EISDIR);
  // Renaming over a file needs no write permission on it: refuse a target the
  // user may not write, as opening it for writing would.
  if (exists && faccessat(AT_FDCWD, target_, W_OK, AT_EACCESS) != 0) return Fail(errno);

  if (!CreateTemporaryBeside()) return false;
  // A new target gets the mode of any new file; one that exists keeps its.
  if (exists && fchmod(fd_, status.st_mode & 07777) != 0) return Fail(errno);
  return true;
}

bool OutputFile::CreateTemporaryBeside() {
  const size_t directoryLength = DirectoryLength(target_);
  if (directoryLength + sizeof ".ase-export-XXXXXX" > kMaxPath) return Fail(ENAMETOOLONG);
  std::memcpy(temporary_, target_, directoryLength);
  fd_ = CreateTemporary(temporary_, directoryLength, &OutputFile::NameTemporaryFile, unnamed_);
  // Nothing to remove until the file has a name.
  if (unnamed_ || fd_ < 0) temporary_[0] = '\0';
  if (fd_ < 0) return Fail(errno);
  return true;
}

bool OutputFile::TakeTargetName() {
  // A rename that never replaces; where the file system cannot do that, a
  // second link, which is made only where no name is.
  if (renameat2(AT_FDCWD, temporary_, AT_FDCWD, target_, RENAME_NOREPLACE) != 0) {
    const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
    if (!unsupported || link(temporary_, target_) != 0) {
      nameTaken_ = errno == EEXIST;
      return Fail(errno);
    }
    std::remove(temporary_);
  }
  NoteReplaced();
  temporary_[0] = '\0';
  NameTemporaryFile(nullptr);
  SyncDirectoryOf(target_);
  return true;
}

bool OutputFile::ReplaceTarget() {
  if (std::rename(temporary_, target_) != 0) return Fail(errno);
  NoteReplaced();
  temporary_[0] = '\0';
  NameTemporaryFile(nullptr);
  SyncDirectoryOf(target_);
  return true;
}

void OutputFile::RemoveTemporary() { std::remove(temporary_); }

}  // namespace ase
