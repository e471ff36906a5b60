/*
 * Takes an export from open to commit: OpenNew makes a temporary file, Write adds bytes to it, and
 * Commit syncs it, closes it and only then gives it the target's name. A step that fails here goes
 * through Fail, which keeps the reason and discards the temporary file, so later calls of Write
 * and Commit just return false. The slot for temporary names is shared by the whole process.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// What both platforms' files share: the fault points, the failure text and
// the order of the steps. The steps themselves are in OutputFileLinux.cpp
// and OutputFileWindows.cpp.
namespace ase {
namespace {

char* temporarySlot = nullptr;
size_t temporarySlotCapacity = 0;

}  // namespace

void OutputFile::NameTemporaryFilesIn(char* slot, size_t capacity) {
  temporarySlot = capacity > 0 ? slot : nullptr;
  temporarySlotCapacity = capacity;
  if (temporarySlot != nullptr) temporarySlot[0] = '\0';
}

void OutputFile::NameTemporaryFile(const char* path) {
  if (temporarySlot == nullptr) return;
  // Volatile keeps the compiler from reordering or merging the stores below.
  volatile char* slot = temporarySlot;
  slot[0] = '\0';
  if (path == nullptr) return;
  const size_t n = std::strlen(path);
  // A name that does not fit is left out, not cut: 20 chars need a capacity of 21.
  if (n == 0 || n >= temporarySlotCapacity) return;
  for (size_t i = 1; i <= n; ++i) slot[i] = path[i];
  slot[0] = path[0];
}

bool OutputFile::CopyPath(char* to, const char* from) {
  const size_t n = std::strlen(from);
  if (n >= kMaxPath) return false;
  std::memcpy(to, from, n + 1);
  return true;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Fail(int error) { return FailWithText(error != 0 ? std::strerror(error) : ""); }

bool OutputFile::FailWithText(const char* text) {
  size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n > sizeof reason_ - 1) n = sizeof reason_ - 1;
  if (n > 0) std::memcpy(reason_, text, n);
  reason_[n] = '\0';
  // Comes after the copy, since `text` may lie in strerror's buffer, which a later call can
  // overwrite.
  Discard();
  return false;
}

void OutputFile::Discard() {
  if (IsOpen()) CloseFile();
  // Empty once committed or discarded, so the destructor's call then removes nothing.
  if (temporary_[0] != '\0') {
    RemoveTemporary();
    temporary_[0] = '\0';
    NameTemporaryFile(nullptr);
  }
}

bool OutputFile::OpenNew(const char* path) {
  newName_ = true;
  nameTaken_ = false;
  if (const int error = Injected(WritePoint::Open)) return Fail(error);
  if (!CopyPath(target_, path)) return Fail(ENAMETOOLONG);
  return CreateTemporaryBeside();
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
  // Closes even when a fault is injected, so that no descriptor stays open; the injected error is
  // the one reported.
  const int closeError = CloseFile();
  if (closeError != 0 || injectedClose != 0) {
    return Fail(injectedClose != 0 ? injectedClose : closeError);
  }
  // The target already holds the bytes, so there is nothing to rename.
  if (direct_) {
    NoteReplaced();
    return true;
  }
  if (const int error = Injected(WritePoint::Replace)) return Fail(error);
  return newName_ ? TakeTargetName() : ReplaceTarget();
}

}  // namespace ase
