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
#include "StopRemovals.h"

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

// The texture being made, for NoteNewTexture.
const std::string* newTexture = nullptr;

void NoteNewTexture() { RemoveOnStop(*newTexture); }

// Names tried before giving up: far more than one folder's textures.
constexpr int kMaxNamesTried = 10000;

}  // namespace

bool OutputClaims::Create(const std::vector<std::string>& paths, std::string& reason) {
  if (!file_.Make()) {
    reason = std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = true;
  for (const std::string& path : paths) ok = ok && AppendClaim(file_, path);
  if (!ok) reason = errno != 0 ? std::strerror(errno) : "a write failed";
  return ok;
}

namespace {

// The names the run has claimed in the folder `folderKey` (DirectoryOf an
// AbsolutePath), read from the claims file `claims`, locked by the caller.
// The one place that knows how the run's claims are kept.
std::vector<std::string> ClaimedNamesIn(ClaimsFile& claims, const std::string& folderKey) {
  std::vector<std::string> names;
  for (const std::string& claim : ReadClaims(claims)) {
    if (DirectoryOf(claim) == folderKey) names.push_back(common::BaseName(claim));
  }
  return names;
}

// Whether `path` is a regular file, not a link, holding exactly `bytes`.
bool IsFileOf(const std::string& path, const std::vector<unsigned char>& bytes) {
  bool isLink = false;
  return common::KindOfEntry(path, isLink) == common::FileKind::kRegular && !isLink &&
         Holds(path, bytes);
}

}  // namespace

std::string WriteTextureFile(const ClaimsHandle& claimsHandle, const std::string& folder,
                             const std::string& materialName, const std::string& extension,
                             const std::vector<unsigned char>& bytes, bool& created,
                             std::string& reason) {
  created = false;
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
    std::vector<std::string> taken = ClaimedNamesIn(claims, folderKey);
    for (int tried = 0; tried < kMaxNamesTried && written.empty(); ++tried) {
      const std::string name = sceneimport::TextureFileName(materialName, extension, taken);
      const std::string path = folder == "." ? name : InDirectory(folder, name);
      bool isLink = false;
      if (common::KindOfEntry(path, isLink) != common::FileKind::kMissing) {
        if (IsFileOf(path, bytes)) {
          written = path;
          break;
        }
        taken.push_back(name);
        continue;
      }
      // The name is claimed only by making the file under it, which fails
      // where anything, another command's texture or a dangling link among
      // them, got the name first.
      ase::OutputFile file;
      // Noted for removal on a stop the moment it has the name, before the
      // folder is synced, until the ASE file naming it is in place.
      newTexture = &path;
      file.CallWhenReplaced(&NoteNewTexture);
      if (file.OpenNew(path.c_str()) &&
          file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size()) && file.Commit()) {
        written = path;
        created = true;
        break;
      }
      if (file.NameTaken()) {
        if (IsFileOf(path, bytes)) {
          written = path;
          break;
        }
        taken.push_back(name);
        continue;
      }
      reason = std::string("the file could not be written") +
               (file.Reason()[0] != '\0' ? std::string(" (") + file.Reason() + ")" : "");
      break;
    }
    if (written.empty()) {
      if (reason.empty()) reason = "no free name for it in " + folder;
    } else if (!AppendClaim(claims, written)) {
      reason = "the run's list of files could not be written";
      if (created) common::RemoveFile(written);
      created = false;
      written.clear();
    }
  }
  return written;
}

}  // namespace cli
