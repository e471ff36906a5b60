#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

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

// A file opened for reading, as the library reads it.
class ReadStream final : public Assimp::IOStream {
 public:
  explicit ReadStream(std::FILE* file) : file_(file) {}
  ~ReadStream() override { std::fclose(file_); }
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;

  size_t Read(void* buffer, size_t size, size_t count) override {
    return size == 0 || count == 0 ? 0 : std::fread(buffer, size, count, file_);
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    const int whence = origin == aiOrigin_CUR   ? SEEK_CUR
                       : origin == aiOrigin_END ? SEEK_END
                                                : SEEK_SET;
    return fseeko(file_, static_cast<off_t>(offset), whence) == 0 ? aiReturn_SUCCESS
                                                                  : aiReturn_FAILURE;
  }
  size_t Tell() const override {
    const off_t at = ftello(file_);
    return at < 0 ? 0 : static_cast<size_t>(at);
  }
  size_t FileSize() const override {
    struct stat status;
    return fstat(fileno(file_), &status) == 0 && status.st_size > 0
               ? static_cast<size_t>(status.st_size)
               : 0;
  }
  void Flush() override {}

 private:
  std::FILE* file_;
};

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

Assimp::IOStream* RootedFiles::OpenReadable(const char* path, const std::string& resolved) {
  // The resolved path names no link; should it have been swapped for one,
  // or for a FIFO, since it was judged, the open fails or the check after
  // it does.
  const int fd = open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status;
  if (!IsPlainFile(fd, status)) {
    close(fd);
    Note(path, resolved, Verdict::kNotRegular);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  return new ReadStream(file);
}

}  // namespace sceneimport
