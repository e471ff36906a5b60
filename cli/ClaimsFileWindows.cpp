#include <windows.h>

#include <cerrno>

#include "ClaimsFile.h"
#include "WindowsChild.h"

namespace cli {

namespace {

HANDLE HandleOf(long long value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

long long ValueOf(HANDLE handle) {
  return static_cast<long long>(reinterpret_cast<intptr_t>(handle));
}

// An OVERLAPPED that reads or writes at `offset`: the children share the
// file's one position, which only offsets given with each call keep apart.
OVERLAPPED At(unsigned long long offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

ClaimsFile::~ClaimsFile() {
  if (!owned_) return;
  if (handle_.file >= 0) CloseHandle(HandleOf(handle_.file));
  if (handle_.lock >= 0) CloseHandle(HandleOf(handle_.lock));
}

bool ClaimsFile::Make() {
  HANDLE file = static_cast<HANDLE>(MakeVanishingFile());
  if (file == INVALID_HANDLE_VALUE) {
    errno = EACCES;
    return false;
  }
  HANDLE lock = CreateMutexW(nullptr, FALSE, nullptr);
  if (lock == nullptr) {
    CloseHandle(file);
    errno = ENOMEM;
    return false;
  }
  handle_.file = ValueOf(file);
  handle_.lock = ValueOf(lock);
  owned_ = true;
  return true;
}

bool ClaimsFile::Lock() {
  // A child that died holding the lock leaves it abandoned, and it passes on.
  const DWORD waited = WaitForSingleObject(HandleOf(handle_.lock), INFINITE);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
  errno = EINVAL;
  return false;
}

void ClaimsFile::Unlock() { ReleaseMutex(HandleOf(handle_.lock)); }

bool ClaimsFile::Append(const std::string& bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(HandleOf(handle_.file), &size)) return false;
  OVERLAPPED at = At(static_cast<unsigned long long>(size.QuadPart));
  DWORD written = 0;
  return WriteFile(HandleOf(handle_.file), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   &at) != 0 &&
         written == bytes.size();
}

std::string ClaimsFile::ReadAll() {
  std::string all;
  char buffer[4096];
  for (;;) {
    OVERLAPPED at = At(all.size());
    DWORD n = 0;
    if (!ReadFile(HandleOf(handle_.file), buffer, sizeof buffer, &n, &at) || n == 0) break;
    all.append(buffer, n);
  }
  return all;
}

}  // namespace cli
