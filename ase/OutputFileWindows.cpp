// The target file on Windows: a file handle written directly, a temporary
// file beside the target moved onto it with write-through, failures in the
// system's own words.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "OutputFile.h"

namespace ase {

bool OutputFile::FailWithSystemError(unsigned long code) {
  char text[sizeof reason_] = "";
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text, nullptr);
  // The system's text ends in a line break, which a message box line has not.
  size_t length = n;
  while (length > 0 &&
         (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
    --length;
  }
  text[length] = '\0';
  if (length == 0) std::snprintf(text, sizeof text, "Windows error %lu", code);
  return FailWithText(text);
}

bool OutputFile::IsOpen() const { return file_ != nullptr; }

bool OutputFile::SyncFile() {
  if (!FlushFileBuffers(file_)) return FailWithSystemError(GetLastError());
  return true;
}

bool OutputFile::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size < 0x40000000u ? static_cast<DWORD>(size) : 0x40000000u;
    DWORD written = 0;
    if (!WriteFile(file_, data, chunk, &written, nullptr)) {
      return FailWithSystemError(GetLastError());
    }
    if (written == 0) return Fail(EIO);
    data += written;
    size -= written;
  }
  return true;
}

int OutputFile::CloseFile() {
  HANDLE file = file_;
  file_ = nullptr;
  return CloseHandle(file) ? 0 : EIO;
}

bool OutputFile::Open(const char* path) {
  if (const int error = Injected(WritePoint::Open)) return Fail(error);
  if (!CopyPath(target_, path)) return Fail(ENAMETOOLONG);
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(EISDIR);
  }
  // A read-only target cannot be opened for writing, so it is not replaced
  // either (renaming onto it succeeds in some file systems).
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FailWithSystemError(ERROR_ACCESS_DENIED);
  }
  char directory[kMaxPath];
  size_t n = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\' || path[i] == ':') n = i + 1;
  }
  if (n == 0) {
    std::memcpy(directory, ".", 2);
  } else {
    std::memcpy(directory, path, n);
    directory[n] = '\0';
  }
  // Creates a new, uniquely named empty file in the target's directory.
  if (GetTempFileNameA(directory, "ase", 0, temporary_) == 0) {
    temporary_[0] = '\0';
    return FailWithSystemError(GetLastError());
  }
  // The bytes go to the file as they are: the writer makes the line ends.
  HANDLE file = CreateFileA(temporary_, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithSystemError(GetLastError());
  file_ = file;
  return true;
}

bool OutputFile::ReplaceTarget() {
  if (!MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FailWithSystemError(GetLastError());
  }
  temporary_[0] = '\0';
  return true;
}

}  // namespace ase
