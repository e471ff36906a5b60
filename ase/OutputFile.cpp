#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ase {
namespace {

bool CopyPath(char* to, const char* from) {
  const size_t n = std::strlen(from);
  if (n >= OutputFile::kMaxPath) return false;
  std::memcpy(to, from, n + 1);
  return true;
}

#ifndef _WIN32
// Length of the directory part of `path`, its last separator included.
size_t DirectoryLength(const char* path) {
  size_t n = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/') n = i + 1;
  }
  return n;
}
#endif

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Fail(int error) {
  const char* text = error != 0 ? std::strerror(error) : "";
  std::strncpy(reason_, text != nullptr ? text : "", sizeof reason_ - 1);
  reason_[sizeof reason_ - 1] = '\0';
  Discard();
  return false;
}

void OutputFile::Discard() {
  if (IsOpen()) CloseFile();
  if (temporary_[0] != '\0') {
    std::remove(temporary_);
    temporary_[0] = '\0';
  }
}

bool OutputFile::Write(const char* data, size_t size) {
  if (!IsOpen()) return false;
  if (const int error = Injected(WritePoint::Write)) return Fail(error);
  return WriteAll(data, size);
}

bool OutputFile::Commit() {
  if (!IsOpen()) return false;
  const int injectedClose = Injected(WritePoint::Close);
  const int closeError = CloseFile();
  if (closeError != 0 || injectedClose != 0) {
    return Fail(injectedClose != 0 ? injectedClose : closeError);
  }
  if (direct_) return true;
  if (const int error = Injected(WritePoint::Replace)) return Fail(error);
#ifdef _WIN32
  if (!MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
  }
#else
  if (std::rename(temporary_, target_) != 0) return Fail(errno);
#endif
  temporary_[0] = '\0';
  return true;
}

#ifdef _WIN32

namespace {

// The error number closest to a Windows error, for the reason shown.
int ErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

bool OutputFile::IsOpen() const { return file_ != nullptr; }

bool OutputFile::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size < 0x40000000u ? static_cast<DWORD>(size) : 0x40000000u;
    DWORD written = 0;
    if (!WriteFile(file_, data, chunk, &written, nullptr)) return Fail(ErrorNumber(GetLastError()));
    if (written == 0) return Fail(EIO);
    data += written;
    size -= written;
  }
  return true;
}

int OutputFile::CloseFile() {
  HANDLE file = file_;
  file_ = nullptr;
  return CloseHandle(file) ? 0 : ErrorNumber(GetLastError());
}

bool OutputFile::Open(const char* path) {
  if (const int error = Injected(WritePoint::Open)) return Fail(error);
  if (!CopyPath(target_, path)) return Fail(ENAMETOOLONG);
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(EISDIR);
  }
  // A read-only target cannot be opened for writing, so it is not replaced
  // either (renaming onto it succeeds in some file systems).
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Fail(EACCES);
  }
  char directory[kMaxPath];
  size_t n = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\' || path[i] == ':') n = i + 1;
  }
  if (n == 0) {
    std::memcpy(directory, ".", 2);
  } else {
    std::memcpy(directory, path, n);
    directory[n] = '\0';
  }
  // Creates a new, uniquely named empty file in the target's directory.
  if (GetTempFileNameA(directory, "ase", 0, temporary_) == 0) {
    temporary_[0] = '\0';
    const DWORD error = GetLastError();
    return Fail(error == ERROR_ACCESS_DENIED ? EACCES : ENOENT);
  }
  // The bytes go to the file as they are: the writer makes the line ends.
  HANDLE file = CreateFileA(temporary_, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(ErrorNumber(GetLastError()));
  file_ = file;
  return true;
}

#else

bool OutputFile::IsOpen() const { return fd_ >= 0; }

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
    // Replace the file the link points to, not the link.
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr && CopyPath(target_, resolved)) {
      exists = stat(target_, &status) == 0;
    } else {
      direct_ = true;  // a dangling link: let the system create its target
      exists = false;
    }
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
  static const char kPattern[] = ".ase-export-XXXXXX";
  if (directoryLength + sizeof kPattern > kMaxPath) return Fail(ENAMETOOLONG);
  std::memcpy(temporary_, target_, directoryLength);
  std::memcpy(temporary_ + directoryLength, kPattern, sizeof kPattern);
  const int fd = mkstemp(temporary_);
  if (fd < 0) {
    temporary_[0] = '\0';
    return Fail(errno);
  }
  // mkstemp creates the file private to its owner; give it the mode that
  // the target has, or the one a newly created file would get.
  mode_t mode;
  if (exists) {
    mode = status.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fd_ = fd;
  if (fchmod(fd, mode) != 0) return Fail(errno);
  return true;
}

#endif

}  // namespace ase
