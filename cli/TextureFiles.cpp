#include "TextureFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EmbeddedTextures.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "Paths.h"

namespace cli {
namespace {

// Names a claims file holds, NUL after each (a path may hold a line break).
bool AppendClaim(int fd, const std::string& path) {
  const std::string record = FileKey(path) + '\0';
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = write(fd, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::vector<std::string> ReadClaims(int fd) {
  std::string all;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  std::vector<std::string> claims;
  size_t start = 0;
  for (size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1) {
    claims.push_back(all.substr(start, end - start));
  }
  return claims;
}

// The directory part of a FileKey ("/a/b/c.png" gives "/a/b").
std::string DirectoryOf(const std::string& key) {
  const size_t slash = key.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : key.substr(0, slash);
}

// Whether the file at `path` holds exactly `bytes`.
bool Holds(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<unsigned char> contents(bytes.size() + 1);
  const size_t n = std::fread(contents.data(), 1, contents.size(), file);
  std::fclose(file);
  return n == bytes.size() && std::memcmp(contents.data(), bytes.data(), n) == 0;
}

// Holds an exclusive lock on a file while it lives.
class Lock {
 public:
  explicit Lock(int fd) : fd_(fd) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~Lock() { flock(fd_, LOCK_UN); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  int fd_;
};

// Names tried before giving up: far more than one folder's textures.
constexpr int kMaxNamesTried = 10000;

}  // namespace

OutputClaims::~OutputClaims() {
  if (!path_.empty() && owner_ == getpid()) unlink(path_.c_str());
}

bool OutputClaims::Create(const std::vector<std::string>& paths, std::string& reason) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/ase-export-claims-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  path_ = pattern;
  owner_ = getpid();
  bool ok = true;
  for (const std::string& path : paths) ok = ok && AppendClaim(fd, path);
  if (close(fd) != 0) ok = false;
  if (!ok) reason = "the run's list of files could not be written";
  return ok;
}

std::string WriteTextureFile(const std::string& claimsPath, const std::string& folder,
                             const std::string& materialName, const std::string& extension,
                             const std::vector<unsigned char>& bytes, std::string& reason) {
  const int fd = open(claimsPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    reason = std::string("the run's list of files cannot be read (") + std::strerror(errno) + ")";
    return "";
  }
  std::string written;
  reason.clear();
  {
    const Lock lock(fd);
    const std::string folderKey = DirectoryOf(FileKey(InDirectory(folder, "x")));
    std::vector<std::string> taken;
    for (const std::string& claim : ReadClaims(fd)) {
      if (DirectoryOf(claim) == folderKey) taken.push_back(common::BaseName(claim));
    }
    for (int tried = 0; tried < kMaxNamesTried && written.empty(); ++tried) {
      const std::string name = sceneimport::TextureFileName(materialName, extension, taken);
      const std::string path = folder == "." ? name : InDirectory(folder, name);
      struct stat status;
      if (lstat(path.c_str(), &status) == 0) {
        if (S_ISREG(status.st_mode) && Holds(path, bytes)) {
          written = path;
          break;
        }
        taken.push_back(name);
        continue;
      }
      ase::OutputFile file;
      if (!file.Open(path.c_str()) ||
          !file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ||
          !file.Commit()) {
        reason = std::string("the file could not be written") +
                 (file.Reason()[0] != '\0' ? std::string(" (") + file.Reason() + ")" : "");
        break;
      }
      written = path;
    }
    if (written.empty()) {
      if (reason.empty()) reason = "no free name for it in " + folder;
    } else if (!AppendClaim(fd, written)) {
      reason = "the run's list of files could not be written";
      written.clear();
    }
  }
  close(fd);
  return written;
}

}  // namespace cli
