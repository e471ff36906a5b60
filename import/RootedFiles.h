// The files an import may read: the 3D file itself and the files it refers
// to (a glTF's buffers, an OBJ's material library, an MD3's sibling parts),
// as long as they lie inside the read roots. A model from anywhere must not
// read the rest of the machine into its output or into a message.
#ifndef IMPORT_ROOTED_FILES_H
#define IMPORT_ROOTED_FILES_H

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <set>
#include <string>
#include <vector>

#include "SceneImport.h"

namespace sceneimport {

// The import library's file access, limited to the read roots: the folder
// of the input (resolved) and everything below it, and each folder of
// `extraRoots`. A path is resolved, links and ".." included, before it is
// checked, so neither leads out of the roots; and what an open reaches is
// judged again once it is open, so that a folder or link swapped in between
// leads nowhere else either. Opens only regular files, for reading;
// nothing on /proc or /sys. A refused path reads as missing, and is listed
// once in Refused(). The input itself is always readable. A path that
// names nothing or a folder is missing, and not listed.
class RootedFiles final : public Assimp::IOSystem {
 public:
  RootedFiles(const std::string& input, const std::vector<std::string>& extraRoots);

  bool Exists(const char* path) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* path, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;

  // The paths refused so far, each once, in the order first asked for.
  const std::vector<RefusedReference>& Refused() const { return refused_; }
  // The files opened so far, each once however it was spelled, as the
  // library first asked for it, in that order: what the import read.
  const std::vector<std::string>& Read() const { return read_; }

  // What a path is found to be (for the platforms' files).
  enum class Verdict { kReadable, kMissing, kOutside, kNotRegular };
  // A file as the system tells one from another: its device and inode, or
  // on Windows its volume and file index.
  struct Identity {
    unsigned long long volume = 0, index = 0;
    bool operator==(const Identity&) const = default;
  };

 private:
  // Judges `path`, resolving it into `resolved`.
  Verdict Judge(const char* path, std::string& resolved) const;
  // Lists `path` as refused when `verdict` refuses it, once for each file
  // however it is spelled.
  void Note(const char* path, const std::string& resolved, Verdict verdict) const;

  // The rest is one file per platform (RootedFilesLinux.cpp,
  // RootedFilesWindows.cpp); the above is RootedFiles.cpp.
  // `path` with its links, "." and ".." resolved, or "" when it names
  // nothing.
  static std::string Resolved(const std::string& path);
  // The folder part of `path`: "." when it has none.
  static std::string FolderOf(const std::string& path);
  // The identity of what `path` names now; false when it names nothing.
  static bool IdentityOf(const std::string& path, Identity& identity);
  // `path` as a refusal shows it.
  std::string Shown(const char* path) const;
  // Opens the file `path` names, judged readable, for reading, and judges
  // what was opened: null when it cannot be opened, or is found outside the
  // roots or not to be a plain file after all (then noted as refused, under
  // `resolved`).
  Assimp::IOStream* OpenReadable(const char* path, const std::string& resolved);

  std::string input_;               // the input, resolved ("" if it cannot be)
  std::string inputSpelling_;       // the input as given
  std::vector<std::string> roots_;  // resolved folders, without a trailing '/'
  Identity inputIdentity_;          // the input's, when inputKnown_
  bool inputKnown_ = false;
  std::vector<Identity> rootIdentities_;  // of the roots_ that have one
  mutable std::vector<RefusedReference> refused_;
  mutable std::set<std::string> refusedPaths_;  // resolved
  std::vector<std::string> read_;
  std::set<std::string> readPaths_;  // resolved
};

}  // namespace sceneimport

#endif  // IMPORT_ROOTED_FILES_H
