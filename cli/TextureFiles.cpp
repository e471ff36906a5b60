#include "TextureFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClaimsFile.h"
#include "EmbeddedTextures.h"
#include "Files.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "Paths.h"

namespace cli {
namespace {

// Names a claims file holds, NUL after each (a path may hold a line break).
bool AppendClaim(ClaimsFile& file, const std::string& path) {
  return file.Append(common::AbsolutePath(path) + '\0');
}

std::vector<std::string> ReadClaims(ClaimsFile& file) {
  const std::string all = file.ReadAll();
  std::vector<std::string> claims;
  size_t start = 0;
  for (size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1) {
    claims.push_back(all.substr(start, end - start));
  }
  return claims;
}

// The directory part of a FileKey ("/a/b/c.png" gives "/a/b").
std::string DirectoryOf(const std::string& key) {
  const size_t start = common::NameStart(key);
  return start == 0 ? "." : start == 1 ? key.substr(0, 1) : key.substr(0, start - 1);
}

// Whether the file at `path` holds exactly `bytes`.
bool Holds(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = common::OpenFile(path, "rb");
  if (file == nullptr) return false;
  std::vector<unsigned char> contents(bytes.size() + 1);
  const size_t n = std::fread(contents.data(), 1, contents.size(), file);
  std::fclose(file);
  return n == bytes.size() && std::memcmp(contents.data(), bytes.data(), n) == 0;
}

// Holds an exclusive lock on a file while it lives, when it could be had.
class Lock {
 public:
  explicit Lock(ClaimsFile& file) : file_(file), held_(file_.Lock()) {}
  ~Lock() {
    if (held_) file_.Unlock();
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool held() const { return held_; }

 private:
  ClaimsFile& file_;
  bool held_;
};

// Names tried before giving up: far more than one folder's textures.
constexpr int kMaxNamesTried = 10000;

}  // namespace

bool OutputClaims::Create(const std::vector<std::string>& paths, std::string& reason) {
  if (!file_.Make()) {
    reason = std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (const std::string& path : paths) ok = ok && AppendClaim(file_, path);
  if (!ok) reason = "the run's list of files could not be written";
  return ok;
}

std::string WriteTextureFile(const ClaimsHandle& claimsHandle, const std::string& folder,
                             const std::string& materialName, const std::string& extension,
                             const std::vector<unsigned char>& bytes, std::string& reason) {
  ClaimsFile claims(claimsHandle);
  std::string written;
  reason.clear();
  {
    const Lock lock(claims);
    if (!lock.held()) {
      reason = std::string("the run's list of files cannot be read (") + std::strerror(errno) + ")";
      return "";
    }
    const std::string folderKey = DirectoryOf(common::AbsolutePath(InDirectory(folder, "x")));
    std::vector<std::string> taken;
    for (const std::string& claim : ReadClaims(claims)) {
      if (DirectoryOf(claim) == folderKey) taken.push_back(common::BaseName(claim));
    }
    for (int tried = 0; tried < kMaxNamesTried && written.empty(); ++tried) {
      const std::string name = sceneimport::TextureFileName(materialName, extension, taken);
      const std::string path = folder == "." ? name : InDirectory(folder, name);
      bool isLink = false;
      const common::FileKind kind = common::KindOfEntry(path, isLink);
      if (kind != common::FileKind::kMissing) {
        if (kind == common::FileKind::kRegular && !isLink && Holds(path, bytes)) {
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
    } else if (!AppendClaim(claims, written)) {
      reason = "the run's list of files could not be written";
      written.clear();
    }
  }
  return written;
}

}  // namespace cli
