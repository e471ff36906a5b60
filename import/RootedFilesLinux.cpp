#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ReadStream.h"
#include "RootedFiles.h"

namespace sceneimport {
namespace {

bool Inside(const std::string& resolved, const std::string& root) {
  if (root == "/") return true;
  return resolved.compare(0, root.size(), root) == 0 &&
         (resolved.size() == root.size() || resolved[root.size()] == '/');
}

// Whether the open file `fd` is a regular file on a file system that holds
// files: the files of /proc and /sys claim to be regular, but are the
// process's memory, environment and the machine's settings.
bool IsPlainFile(int fd, struct stat& status) {
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  struct statfs system;
  if (fstatfs(fd, &system) != 0) return false;
  return system.f_type != PROC_SUPER_MAGIC && system.f_type != SYSFS_MAGIC;
}

// The most links one path may pass through, as the kernel allows.
constexpr int kMostLinks = 40;
// The deepest folder whose place below a root is looked for.
constexpr int kDeepestFolder = 4096;

// A descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.Release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

RootedFiles::Identity IdentityOfStatus(const struct stat& status) {
  return RootedFiles::Identity{static_cast<unsigned long long>(status.st_dev),
                               static_cast<unsigned long long>(status.st_ino)};
}

// The folder `path` names from the folder `at` (or the current one, for
// AT_FDCWD), its links followed by the kernel in one step, as a path-only
// descriptor. Without the links of /proc that name open files and
// processes' folders, where the kernel has openat2; where it has not, those
// lead somewhere the judging below sees anyway.
int OpenFolder(int at, const std::string& path) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, at, path.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Opens the file `path` names for reading, link by link: each folder part
// is opened by the kernel, and the last part is opened from the folder
// reached without following a link; a link there is read and its target
// taken from that folder. So the file is opened in the folder `folder` is
// left holding, whatever the names on the way name by then. kReadable with
// the file's descriptor in `file`; kNotRegular, with nothing opened, for
// anything but a regular file; kMissing when it cannot be reached.
RootedFiles::Verdict OpenLinkByLink(const std::string& path, Descriptor& folder, Descriptor& file) {
  std::string rest = path;
  int at = AT_FDCWD;
  for (int links = 0; links <= kMostLinks; ++links) {
    const size_t slash = rest.find_last_of('/');
    const std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    const std::string folderPart =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : rest.substr(0, slash));
    // A path that ends in a folder of its own naming is no file's.
    if (name.empty() || name == "." || name == "..") return RootedFiles::Verdict::kMissing;
    Descriptor next(OpenFolder(at, folderPart));
    if (next.get() < 0) return RootedFiles::Verdict::kMissing;
    folder = std::move(next);
    at = folder.get();
    const Descriptor entry(openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (entry.get() < 0 || fstat(entry.get(), &status) != 0) {
      return RootedFiles::Verdict::kMissing;
    }
    if (S_ISLNK(status.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = readlinkat(entry.get(), "", target, sizeof target);
      if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return RootedFiles::Verdict::kMissing;
      rest.assign(target, static_cast<size_t>(n));
      continue;
    }
    // Nothing but a regular file is opened for reading: opening a device
    // or a FIFO may do something of its own.
    if (!S_ISREG(status.st_mode)) return RootedFiles::Verdict::kNotRegular;
    Descriptor opened(
        openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat openedStatus;
    if (opened.get() < 0 || fstat(opened.get(), &openedStatus) != 0) {
      return RootedFiles::Verdict::kMissing;
    }
    // Another file put there since it was looked at is judged as what it
    // is, from the start.
    if (!SameFile(status, openedStatus)) return RootedFiles::Verdict::kMissing;
    file = std::move(opened);
    return RootedFiles::Verdict::kReadable;
  }
  return RootedFiles::Verdict::kMissing;
}

// Whether the folder `folder` is one of `roots` or lies below one, found by
// going up from it through its ".." entries: the folders it lies in now,
// however it was reached.
bool FolderInside(int folder, const std::vector<RootedFiles::Identity>& roots) {
  Descriptor current(openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (int depth = 0; depth < kDeepestFolder && current.get() >= 0; ++depth) {
    struct stat status;
    if (fstat(current.get(), &status) != 0) return false;
    for (const RootedFiles::Identity& root : roots) {
      if (IdentityOfStatus(status) == root) return true;
    }
    Descriptor up(openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat upStatus;
    if (up.get() < 0 || fstat(up.get(), &upStatus) != 0) return false;
    // The top: its ".." is itself.
    if (SameFile(upStatus, status)) return false;
    current = std::move(up);
  }
  return false;
}

}  // namespace

std::string RootedFiles::Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string RootedFiles::FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

RootedFiles::Verdict RootedFiles::Judge(const char* path, std::string& resolved) const {
  if (path == nullptr || path[0] == '\0') return Verdict::kMissing;
  resolved = Resolved(path);
  struct stat status;
  if (resolved.empty() || stat(resolved.c_str(), &status) != 0) return Verdict::kMissing;
  // The library probes folders of its own making (cut-down spellings of a
  // path it could not open); a folder is never a model's file.
  if (S_ISDIR(status.st_mode)) return Verdict::kMissing;
  bool inside = resolved == input_;
  for (size_t i = 0; i < roots_.size() && !inside; ++i) inside = Inside(resolved, roots_[i]);
  if (!inside) return Verdict::kOutside;
  if (!S_ISREG(status.st_mode)) return Verdict::kNotRegular;
  struct statfs system;
  if (statfs(resolved.c_str(), &system) == 0 &&
      (system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC)) {
    return Verdict::kNotRegular;
  }
  return Verdict::kReadable;
}

std::string RootedFiles::Shown(const char* path) const { return path; }

bool RootedFiles::IdentityOf(const std::string& path, Identity& identity) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  identity = IdentityOfStatus(status);
  return true;
}

Assimp::IOStream* RootedFiles::OpenReadable(const char* path, const std::string& resolved) {
  // What the path was resolved to may have changed since (a folder on the
  // way swapped for a link, say): the file is opened from `path` again, and
  // what was opened is judged, by the folder it was found in.
  Descriptor folder, file;
  Verdict verdict = OpenLinkByLink(path, folder, file);
  if (verdict == Verdict::kReadable) {
    struct stat status;
    const bool isInput = inputKnown_ && fstat(file.get(), &status) == 0 &&
                         IdentityOfStatus(status) == inputIdentity_;
    if (!isInput && !FolderInside(folder.get(), rootIdentities_)) verdict = Verdict::kOutside;
    if (verdict == Verdict::kReadable && !IsPlainFile(file.get(), status)) {
      verdict = Verdict::kNotRegular;
    }
  }
  if (verdict != Verdict::kReadable) {
    Note(path, resolved, verdict);
    return nullptr;
  }
  std::FILE* stream = fdopen(file.get(), "rb");
  if (stream == nullptr) return nullptr;
  file.Release();
  return new ReadStream(stream);
}

}  // namespace sceneimport
