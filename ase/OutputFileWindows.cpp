// The target file on Windows: a file handle written directly, a temporary
// file beside the target moved onto it with write-through, failures in the
// system's own words.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "OutputFile.h"

namespace ase {

namespace {

// The code page of the paths given and the words of a failure: in the
// plug-in the host's ANSI code page and the system's own texts; in the
// command (whose build asks for it) UTF-8, and the C library's texts where
// one says the same, as the command says them on POSIX.
#ifdef ASE_OUTPUT_FOR_COMMAND
constexpr UINT kPathCodePage = CP_UTF8;
constexpr bool kCLibraryReasons = true;
#else
constexpr UINT kPathCodePage = CP_ACP;
constexpr bool kCLibraryReasons = false;
#endif

// The C library's error number that says what the Windows error `code`
// says, or 0.
int ErrnoOf(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return 0;
  }
}

// `path` as the wide-character functions take it; false when it does not fit.
bool Widen(const char* path, wchar_t (&wide)[OutputFile::kMaxPath]) {
  return MultiByteToWideChar(kPathCodePage, 0, path, -1, wide, OutputFile::kMaxPath) > 0;
}

// The temporary file being written, for DiscardPendingTemporary, which may
// run on another thread while this one writes.
wchar_t pendingTemporary[OutputFile::kMaxPath] = L"";
volatile LONG pendingSet = 0;

}  // namespace

void DiscardPendingTemporary() {
  if (InterlockedCompareExchange(&pendingSet, 0, 1) == 1) DeleteFileW(pendingTemporary);
}

bool OutputFile::FailWithSystemError(unsigned long code) {
  if (kCLibraryReasons && ErrnoOf(code) != 0) return Fail(ErrnoOf(code));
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
  wchar_t widePath[kMaxPath];
  if (!Widen(path, widePath)) return Fail(ENAMETOOLONG);
  const DWORD attributes = GetFileAttributesW(widePath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(EISDIR);
  }
  // A read-only target cannot be opened for writing, so it is not replaced
  // either (renaming onto it succeeds in some file systems).
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FailWithSystemError(ERROR_ACCESS_DENIED);
  }
  wchar_t directory[kMaxPath];
  size_t n = 0;
  for (size_t i = 0; widePath[i] != L'\0'; ++i) {
    if (widePath[i] == L'/' || widePath[i] == L'\\' || widePath[i] == L':') n = i + 1;
  }
  if (n == 0) {
    std::wmemcpy(directory, L".", 2);
  } else {
    std::wmemcpy(directory, widePath, n);
    directory[n] = L'\0';
  }
  // Creates a new, uniquely named empty file in the target's directory.
  wchar_t temporary[kMaxPath];
  if (GetTempFileNameW(directory, L"ase", 0, temporary) == 0) {
    temporary_[0] = '\0';
    return FailWithSystemError(GetLastError());
  }
  if (WideCharToMultiByte(kPathCodePage, 0, temporary, -1, temporary_, kMaxPath, nullptr,
                          nullptr) <= 0) {
    DeleteFileW(temporary);
    temporary_[0] = '\0';
    return Fail(ENAMETOOLONG);
  }
  // The bytes go to the file as they are: the writer makes the line ends.
  // Others may delete it meanwhile: DiscardPendingTemporary does, on Ctrl-C.
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithSystemError(GetLastError());
  std::wmemcpy(pendingTemporary, temporary, kMaxPath);
  InterlockedExchange(&pendingSet, 1);
  file_ = file;
  return true;
}

bool OutputFile::ReplaceTarget() {
  wchar_t temporary[kMaxPath], target[kMaxPath];
  if (!Widen(temporary_, temporary) || !Widen(target_, target)) return Fail(ENAMETOOLONG);
  if (!MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FailWithSystemError(GetLastError());
  }
  InterlockedExchange(&pendingSet, 0);
  temporary_[0] = '\0';
  return true;
}

void OutputFile::RemoveTemporary() {
  InterlockedExchange(&pendingSet, 0);
  wchar_t temporary[kMaxPath];
  if (Widen(temporary_, temporary)) DeleteFileW(temporary);
}

}  // namespace ase
