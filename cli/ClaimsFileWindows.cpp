#include <windows.h>

#include <cerrno>

#include "ClaimsFile.h"
#include "WidePaths.h"

namespace cli {

namespace {

HANDLE HandleOf(long long value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

}  // namespace

std::string ClaimsFile::Make() {
  wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"ase", 0, path) == 0) {
    errno = EACCES;
    return "";
  }
  return common::Narrow(path);
}

void ClaimsFile::Remove(const std::string& path) { DeleteFileW(common::Widen(path).c_str()); }

ClaimsFile::~ClaimsFile() { Close(); }

bool ClaimsFile::Open(const std::string& path) {
  HANDLE file = CreateFileW(common::Widen(path).c_str(), GENERIC_READ | FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return false;
  }
  handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(file));
  return true;
}

void ClaimsFile::Lock() {
  OVERLAPPED at{};
  LockFileEx(HandleOf(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at);
}

void ClaimsFile::Unlock() {
  OVERLAPPED at{};
  UnlockFileEx(HandleOf(handle_), 0, MAXDWORD, MAXDWORD, &at);
}

bool ClaimsFile::Append(const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(HandleOf(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) != 0 &&
         written == bytes.size();
}

std::string ClaimsFile::ReadAll() {
  std::string all;
  LARGE_INTEGER start{};
  SetFilePointerEx(HandleOf(handle_), start, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(HandleOf(handle_), buffer, sizeof buffer, &n, nullptr) && n > 0) {
    all.append(buffer, n);
  }
  return all;
}

bool ClaimsFile::Close() {
  if (handle_ < 0) return true;
  const bool closed = CloseHandle(HandleOf(handle_)) != 0;
  handle_ = -1;
  return closed;
}

}  // namespace cli
