// What the read roots do alike on every platform: the roots taken from the
// input and the extra ones, the refusals listed once, the checks before any
// file is opened.
#include "RootedFiles.h"

#include <cstring>

namespace sceneimport {

RootedFiles::RootedFiles(const std::string& input, const std::vector<std::string>& extraRoots)
    : input_(Resolved(input)), inputSpelling_(input) {
  const std::string folder = Resolved(FolderOf(input));
  if (!folder.empty()) roots_.push_back(folder);
  for (const std::string& root : extraRoots) {
    const std::string resolved = Resolved(root);
    if (!resolved.empty()) roots_.push_back(resolved);
  }
  // Fixed now: what is opened later is judged by these, whatever a name
  // among the roots names by then.
  inputKnown_ = !input_.empty() && IdentityOf(input_, inputIdentity_);
  for (const std::string& root : roots_) {
    Identity identity;
    if (IdentityOf(root, identity)) rootIdentities_.push_back(identity);
  }
}

void RootedFiles::Note(const char* path, const std::string& resolved, Verdict verdict) const {
  if (verdict != Verdict::kOutside && verdict != Verdict::kNotRegular) return;
  // The library asks for one file by several spellings.
  if (!refusedPaths_.insert(resolved).second) return;
  refused_.push_back(RefusedReference{Shown(path), verdict == Verdict::kNotRegular});
}

bool RootedFiles::Exists(const char* path) const {
  std::string resolved;
  const Verdict verdict = Judge(path, resolved);
  Note(path, resolved, verdict);
  return verdict == Verdict::kReadable;
}

Assimp::IOStream* RootedFiles::Open(const char* path, const char* mode) {
  // For reading only: nothing here writes.
  if (mode == nullptr || std::strpbrk(mode, "wa+") != nullptr) return nullptr;
  std::string resolved;
  const Verdict verdict = Judge(path, resolved);
  Note(path, resolved, verdict);
  if (verdict != Verdict::kReadable) return nullptr;
  Assimp::IOStream* stream = OpenReadable(path, resolved);
  if (stream != nullptr && readPaths_.insert(resolved).second) read_.push_back(path);
  return stream;
}

void RootedFiles::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace sceneimport
