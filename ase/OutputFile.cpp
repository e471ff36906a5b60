#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TargetPath.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace ase {
namespace {

char* temporarySlot = nullptr;
size_t temporarySlotCapacity = 0;

// Names `path` in the slot of NameTemporaryFilesIn, or empties it (null).
void NameTemporaryFile(const char* path) {
  if (temporarySlot == nullptr) return;
  volatile char* slot = temporarySlot;
  slot[0] = '\0';
  if (path == nullptr) return;
  const size_t n = std::strlen(path);
  if (n == 0 || n >= temporarySlotCapacity) return;
  for (size_t i = 1; i <= n; ++i) slot[i] = path[i];
  slot[0] = path[0];
}

bool CopyPath(char* to, const char* from) {
  const size_t n = std::strlen(from);
  if (n >= OutputFile::kMaxPath) return false;
  std::memcpy(to, from, n + 1);
  return true;
}

// Copies `text`, cut to fit, into `to` of `capacity` chars.
void CopyReason(char* to, size_t capacity, const char* text) {
  size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n > capacity - 1) n = capacity - 1;
  if (n > 0) std::memcpy(to, text, n);
  to[n] = '\0';
}

#ifdef _WIN32
// The longest path the host's save dialog gives, terminator excluded.
constexpr size_t kDialogPathLength = 255;

// Creates a new file for writing in the folder that the first
// `directoryLength` chars of `path` name, the target's folder, with a name
// of its own written into `path` after them. The name is as long as the
// target's path leaves room for within the dialog's path length, up to 12
// characters: "~ase" and 8 random letters or digits, or the random part
// alone where less room is left; never the target's own name. The system's
// GetTempFileNameA cannot serve: it needs 14 characters after the folder,
// and so fails for folders the dialog accepts. The file's handle, or
// INVALID_HANDLE_VALUE with the system's error set.
HANDLE CreateTemporary(char* path, size_t directoryLength, const char* targetName) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long sequence = 0;
  const size_t room = directoryLength < kDialogPathLength ? kDialogPathLength - directoryLength : 1;
  const size_t length = room < 12 ? room : 12;
  const size_t prefix = length > 8 ? length - 8 : 0;
  for (int attempt = 0; attempt < 200; ++attempt) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    unsigned long long seed = static_cast<unsigned long long>(counter.QuadPart) ^
                              (static_cast<unsigned long long>(GetCurrentProcessId()) << 40) ^
                              (++sequence * 0x9E3779B97F4A7C15ull);
    char* name = path + directoryLength;
    std::memcpy(name, "~ase", prefix);
    for (size_t i = prefix; i < length; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      name[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    name[length] = '\0';
    if (lstrcmpiA(name, targetName) == 0) continue;
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    // Taken by another file, or by a folder (which gives access denied).
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}
#else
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
    NameTemporaryFile(path);
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      const int error = errno;
      NameTemporaryFile(nullptr);
      errno = error;
      return -1;
    }
  }
  NameTemporaryFile(nullptr);
  errno = EEXIST;
  return -1;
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
#endif

}  // namespace

void OutputFile::NameTemporaryFilesIn(char* slot, size_t capacity) {
  temporarySlot = capacity > 0 ? slot : nullptr;
  temporarySlotCapacity = capacity;
  if (temporarySlot != nullptr) temporarySlot[0] = '\0';
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Fail(int error) {
  CopyReason(reason_, sizeof reason_, error != 0 ? std::strerror(error) : "");
  Discard();
  return false;
}

void OutputFile::Discard() {
  if (IsOpen()) CloseFile();
  if (temporary_[0] != '\0') {
    std::remove(temporary_);
    temporary_[0] = '\0';
    NameTemporaryFile(nullptr);
  }
}

bool OutputFile::Write(const char* data, size_t size) {
  if (!IsOpen()) return false;
  if (const int error = Injected(WritePoint::Write)) return Fail(error);
  return WriteAll(data, size);
}

bool OutputFile::Commit() {
  if (!IsOpen()) return false;
  // On the disk before it takes the target's place.
  if (const int error = Injected(WritePoint::Sync)) return Fail(error);
  if (!SyncFile()) return false;
  const int injectedClose = Injected(WritePoint::Close);
  const int closeError = CloseFile();
  if (closeError != 0 || injectedClose != 0) {
    return Fail(injectedClose != 0 ? injectedClose : closeError);
  }
  if (direct_) return true;
  if (const int error = Injected(WritePoint::Replace)) return Fail(error);
#ifdef _WIN32
  if (!MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FailWithSystemError(GetLastError());
  }
  temporary_[0] = '\0';
#else
  if (std::rename(temporary_, target_) != 0) return Fail(errno);
  temporary_[0] = '\0';
  NameTemporaryFile(nullptr);
  SyncDirectoryOf(target_);
#endif
  return true;
}

#ifdef _WIN32

bool OutputFile::FailWithSystemError(unsigned long code) {
  char text[sizeof reason_] = "";
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text, nullptr);
  // The system's text ends in a line break, which a message box line has not.
  size_t length = n;
  while (length > 0 &&
         (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
    --length;
  }
  text[length] = '\0';
  if (length == 0) std::snprintf(text, sizeof text, "Windows error %lu", code);
  CopyReason(reason_, sizeof reason_, text);
  Discard();
  return false;
}

bool OutputFile::IsOpen() const { return file_ != nullptr; }

bool OutputFile::SyncFile() {
  if (!FlushFileBuffers(file_)) return FailWithSystemError(GetLastError());
  return true;
}

bool OutputFile::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size < 0x40000000u ? static_cast<DWORD>(size) : 0x40000000u;
    DWORD written = 0;
    if (!WriteFile(file_, data, chunk, &written, nullptr)) {
      return FailWithSystemError(GetLastError());
    }
    if (written == 0) return Fail(EIO);
    data += written;
    size -= written;
  }
  return true;
}

int OutputFile::CloseFile() {
  HANDLE file = file_;
  file_ = nullptr;
  return CloseHandle(file) ? 0 : EIO;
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
    return FailWithSystemError(ERROR_ACCESS_DENIED);
  }
  size_t directoryLength = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\' || path[i] == ':') directoryLength = i + 1;
  }
  if (directoryLength + 13 > kMaxPath) return Fail(ENAMETOOLONG);
  std::memcpy(temporary_, path, directoryLength);
  // The bytes go to the file as they are: the writer makes the line ends.
  HANDLE file = CreateTemporary(temporary_, directoryLength, path + directoryLength);
  if (file == INVALID_HANDLE_VALUE) {
    temporary_[0] = '\0';
    return FailWithSystemError(GetLastError());
  }
  file_ = file;
  return true;
}

#else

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

  // Where the bytes go, as the command planned it (TargetPath.h). A dangling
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

#endif

}  // namespace ase
