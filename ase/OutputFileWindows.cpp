// The target file on Windows: a file handle written directly, a temporary
// file beside the target moved onto it with write-through, failures in the
// system's own words.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "OutputFile.h"

namespace ase {
namespace {

// The longest path the host's save dialog gives, terminator excluded.
constexpr size_t kDialogPathLength = 255;

// Creates a new file for writing in the folder that the first
// `directoryLength` chars of `path` name, the target's folder, with a name
// of its own written into `path` after them. The name is as long as the
// target's path leaves room for within the dialog's path length, up to 12
// characters: "~ase" and 8 random letters or digits, or the random part
// alone where less room is left; never the target's own name. The system's
// GetTempFileNameA cannot serve: it needs 14 characters after the folder,
// and so fails for folders the dialog accepts. The file's handle, or
// INVALID_HANDLE_VALUE with the system's error set.
HANDLE CreateTemporary(char* path, size_t directoryLength, const char* targetName) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long sequence = 0;
  const size_t room = directoryLength < kDialogPathLength ? kDialogPathLength - directoryLength : 1;
  const size_t length = room < 12 ? room : 12;
  const size_t prefix = length > 8 ? length - 8 : 0;
  for (int attempt = 0; attempt < 200; ++attempt) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    unsigned long long seed = static_cast<unsigned long long>(counter.QuadPart) ^
                              (static_cast<unsigned long long>(GetCurrentProcessId()) << 40) ^
                              (++sequence * 0x9E3779B97F4A7C15ull);
    char* name = path + directoryLength;
    std::memcpy(name, "~ase", prefix);
    for (size_t i = prefix; i < length; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      name[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    name[length] = '\0';
    if (lstrcmpiA(name, targetName) == 0) continue;
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    // Taken by another file, or by a folder (which gives access denied).
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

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
  size_t directoryLength = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\' || path[i] == ':') directoryLength = i + 1;
  }
  if (directoryLength + 13 > kMaxPath) return Fail(ENAMETOOLONG);
  std::memcpy(temporary_, path, directoryLength);
  // The bytes go to the file as they are: the writer makes the line ends.
  HANDLE file = CreateTemporary(temporary_, directoryLength, path + directoryLength);
  if (file == INVALID_HANDLE_VALUE) {
    temporary_[0] = '\0';
    return FailWithSystemError(GetLastError());
  }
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
