#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "Files.h"
#include "PathNames.h"
#include "WidePaths.h"
#include "WindowsErrors.h"

namespace common {

namespace {

// Paths from this length on get the "\\?\" prefix: CreateDirectoryW's limit
// (MAX_PATH less room for an 8.3 file name) is the lowest of the old limits.
constexpr size_t kLongPath = MAX_PATH - 12;

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(path.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);
  }
}

// The C library's error number for the Windows error `error`, by the one
// table (WindowsErrors.h); EIO where it has none.
int ErrnoOf(DWORD error) {
  const int number = ErrnoOfWindowsError(error);
  return number != 0 ? number : EIO;
}

// The volume and index of the file `path` names, as text; "" when it cannot
// be opened.
std::string Identity(const std::string& path) {
  // No access asked: the file's attributes only, whoever holds it open.
  HANDLE file = CreateFileW(SystemPath(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%08lx:%08lx%08lx",
                static_cast<unsigned long>(information.dwVolumeSerialNumber),
                static_cast<unsigned long>(information.nFileIndexHigh),
                static_cast<unsigned long>(information.nFileIndexLow));
  return text;
}

// `text` in upper case by the invariant table, as the file system compares
// names.
std::wstring Upper(const std::wstring& text) {
  if (text.empty()) return text;
  std::wstring upper(text.size(), L'\0');
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(),
                              static_cast<int>(text.size()), upper.data(),
                              static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (n <= 0) return text;
  upper.resize(static_cast<size_t>(n));
  return upper;
}

}  // namespace

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                      nullptr, nullptr);
  return narrow;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.compare(0, 4, L"\\\\?\\") == 0 || wide.compare(0, 4, L"\\\\.\\") == 0) return wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (wide.size() < kLongPath) return wide;
  const std::wstring full = FullPath(wide);
  if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {

// CommandLineToArgvW, from shcore.dll where that has it (Wine's shell32
// hands it on there) and from shell32.dll otherwise. Linking shell32 would
// load it, and the user32 and gdi32 it needs, in every process the command
// starts, for nothing else.
wchar_t** SplitCommandLine(const wchar_t* line, int* count) {
  using Split = wchar_t**(WINAPI*)(const wchar_t*, int*);
  for (const wchar_t* dll : {L"shcore.dll", L"shell32.dll"}) {
    HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) continue;
    const FARPROC found = GetProcAddress(module, "CommandLineToArgvW");
    if (found != nullptr)
      return reinterpret_cast<Split>(reinterpret_cast<void*>(found))(line, count);
    FreeLibrary(module);
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = SplitCommandLine(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) {
    const std::string argument = Narrow(wide[i]);
    // cmd.exe hands "*.obj" on as it is: the program expands it, in the
    // last component only, as a POSIX shell would.
    const size_t nameStart = NameStart(argument);
    if (i == 0 || argument.find_first_of("*?", nameStart) == std::string::npos) {
      arguments.push_back(argument);
      continue;
    }
    std::vector<std::string> matches;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(SystemPath(argument).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        // A hidden file is matched only by a pattern that starts with '.'.
        if (name[0] == '.' && argument[nameStart] != '.') continue;
        matches.push_back(argument.substr(0, nameStart) + name);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    if (matches.empty()) {
      arguments.push_back(argument);
    } else {
      std::sort(matches.begin(), matches.end());
      arguments.insert(arguments.end(), matches.begin(), matches.end());
    }
  }
  LocalFree(wide);
  return arguments;
}

std::vector<std::string> ProgramArguments(int, char**) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return Utf8Arguments();
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::FILE* file = _wfopen(SystemPath(path).c_str(), Widen(mode).c_str());
  // Windows refuses to open a directory as a file; say so as POSIX does.
  if (file == nullptr && errno == EACCES && IsDirectory(path)) errno = EISDIR;
  return file;
}

std::FILE* OpenNullStream() { return std::fopen("NUL", "w"); }

FileKind KindOf(const std::string& path, unsigned long long& size) {
  size = 0;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    errno = ErrnoOf(GetLastError());
    return FileKind::kMissing;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kDirectory;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return FileKind::kOther;
  size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return FileKind::kRegular;
}

FileKind KindOfOpen(std::FILE* file, unsigned long long& size) {
  size = 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return FileKind::kMissing;
  if (GetFileType(handle) != FILE_TYPE_DISK) return FileKind::kOther;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(handle, &length)) {
    errno = ErrnoOf(GetLastError());
    return FileKind::kMissing;
  }
  size = length.QuadPart > 0 ? static_cast<unsigned long long>(length.QuadPart) : 0;
  return FileKind::kRegular;
}

FileKind KindOfEntry(const std::string& path, bool& isLink) {
  isLink = false;
  // The attributes of the entry itself: a symbolic link, a junction or any
  // other reparse point is not followed here.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    errno = ErrnoOf(GetLastError());
    return FileKind::kMissing;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    isLink = true;
    return FileKind::kOther;
  }
  unsigned long long size = 0;
  return KindOf(path, size);
}

bool DirectoryNames(const std::string& path, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(SystemPath(path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return false;
  }
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    errno = ErrnoOf(error);
    return false;
  }
  return true;
}

int MakeDirectory(const std::string& path) {
  if (CreateDirectoryW(SystemPath(path).c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  return ErrnoOf(error);
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(SystemPath(path).c_str())) return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

bool IsDirectory(const std::string& path) {
  unsigned long long size = 0;
  return KindOf(path, size) == FileKind::kDirectory;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::string first = Identity(a);
  return !first.empty() && first == Identity(b);
}

std::string AbsolutePath(const std::string& path) {
  std::wstring full = FullPath(SystemPath(path));
  if (full.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    full = L"\\\\" + full.substr(8);
  } else if (full.compare(0, 4, L"\\\\?\\") == 0) {
    full = full.substr(4);
  }
  return Narrow(full);
}

std::string FileKey(const std::string& path) {
  const std::string identity = Identity(path);
  if (!identity.empty()) return "file " + identity;
  const size_t nameStart = NameStart(path);
  const std::string name = path.substr(nameStart);
  const std::string directory = nameStart == 0 ? std::string(".") : path.substr(0, nameStart);
  const std::string directoryIdentity = Identity(directory);
  if (!directoryIdentity.empty()) {
    return "in " + directoryIdentity + " " + Narrow(Upper(Widen(name)));
  }
  return "path " + Narrow(Upper(FullPath(SystemPath(path))));
}

}  // namespace common
