// The read roots on Windows: paths resolved by the system (links, junctions
// and ".." followed, the final path of the file itself), compared without
// case as the file system compares names, files opened through the
// wide-character functions, and judged again by the final path of the
// handle opened.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <cstdio>

#include "Files.h"
#include "PathNames.h"
#include "ReadStream.h"
#include "RootedFiles.h"
#include "WidePaths.h"

namespace sceneimport {
namespace {

bool SameText(const std::string& a, const std::string& b) {
  const std::wstring wa = common::Widen(a), wb = common::Widen(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool Inside(const std::string& resolved, const std::string& root) {
  if (resolved.size() < root.size() || !SameText(resolved.substr(0, root.size()), root)) {
    return false;
  }
  return resolved.size() == root.size() || root.back() == '\\' || resolved[root.size()] == '\\';
}

// `path` (a system path) with '\\' and without the "\\?\" prefix, and
// without a trailing '\\' but for a drive's root.
std::string Unprefixed(std::wstring path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
    path = path.substr(4);
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return common::Narrow(path);
}

// The final path of the open file `file`, its links and junctions
// resolved, as Unprefixed spells it; "" when the system cannot say.
std::string FinalPathOf(HANDLE file) {
  std::wstring finalPath(32768, L'\0');
  const DWORD n =
      GetFinalPathNameByHandleW(file, finalPath.data(), static_cast<DWORD>(finalPath.size()),
                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= finalPath.size()) return "";
  finalPath.resize(n);
  return Unprefixed(finalPath);
}

RootedFiles::Identity IdentityOfInformation(const BY_HANDLE_FILE_INFORMATION& information) {
  return RootedFiles::Identity{information.dwVolumeSerialNumber,
                               (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                                   information.nFileIndexLow};
}

// The entry `name` of the open folder `folder`, opened by the system from
// that folder (not by a path from the top again), the entry itself even
// when it is a link or a junction: a folder to go on from, or the file to
// read. Null when it cannot be, or is not of that kind.
HANDLE OpenEntry(HANDLE folder, const std::wstring& name, bool isFile) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE entry = nullptr;
  const ACCESS_MASK access = (isFile ? GENERIC_READ : FILE_TRAVERSE | FILE_LIST_DIRECTORY) |
                             FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const ULONG options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                        (isFile ? FILE_NON_DIRECTORY_FILE : FILE_DIRECTORY_FILE);
  const NTSTATUS status = NtCreateFile(&entry, access, &attributes, &io, nullptr, 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       FILE_OPEN, options, nullptr, 0);
  return status >= 0 ? entry : nullptr;
}

}  // namespace
}  // namespace sceneimport

// The system's folder listing from an open folder (ntdll), which the
// headers of the cross build do not declare.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE folder, HANDLE event, PIO_APC_ROUTINE routine,
                                               PVOID context, PIO_STATUS_BLOCK io,
                                               PVOID information, ULONG length,
                                               FILE_INFORMATION_CLASS kind, BOOLEAN single,
                                               PUNICODE_STRING name, BOOLEAN restart);

namespace sceneimport {
namespace {

// Whether `entry`, opened from the open folder `folder` by `name`, is what
// that folder lists under the name now: neither it nor the listed entry a
// link or junction, and both one file. (Some systems follow a link that
// was asked to be opened as itself; the folder's own listing still shows
// it.)
bool ListedAs(HANDLE folder, const std::wstring& name, HANDLE entry) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(entry, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return false;
  }
  alignas(8) unsigned char listing[sizeof(FILE_ID_BOTH_DIR_INFORMATION) + 2 * 32768];
  UNICODE_STRING mask;
  mask.Buffer = const_cast<wchar_t*>(name.c_str());
  mask.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  mask.MaximumLength = mask.Length;
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, &io, listing, sizeof listing,
                           FileIdBothDirectoryInformation, TRUE, &mask, TRUE);
  if (status < 0) return false;
  const auto* listed = reinterpret_cast<const FILE_ID_BOTH_DIR_INFORMATION*>(listing);
  if ((listed->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  const unsigned long long index =
      (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
      information.nFileIndexLow;
  return static_cast<unsigned long long>(listed->FileId.QuadPart) == index;
}

// Opens the file at `resolved` (a final path: no link or junction on its
// way when it was judged) for reading, one part at a time, each from the
// folder opened before it, from the drive's or share's root. kReadable and
// the file's handle in `file`; kOutside when a part is a link or junction
// now, or not what its folder lists (put there since); kMissing when a part
// cannot be opened.
RootedFiles::Verdict OpenPartByPart(const std::string& resolved, HANDLE& file) {
  const std::wstring path = common::Widen(resolved);
  size_t start = 3;  // "C:\"
  if (path.compare(0, 2, L"\\\\") == 0) {
    // "\\server\share\"
    const size_t server = path.find(L'\\', 2);
    const size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
    if (share == std::wstring::npos) return RootedFiles::Verdict::kMissing;
    start = share + 1;
  }
  if (path.size() <= start) return RootedFiles::Verdict::kMissing;
  HANDLE folder =
      CreateFileW(common::SystemPath(common::Narrow(path.substr(0, start))).c_str(),
                  FILE_TRAVERSE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return RootedFiles::Verdict::kMissing;
  for (;;) {
    const size_t end = path.find(L'\\', start);
    const bool last = end == std::wstring::npos;
    const std::wstring name = path.substr(start, last ? end : end - start);
    HANDLE entry = OpenEntry(folder, name, last);
    if (entry == nullptr) {
      CloseHandle(folder);
      return RootedFiles::Verdict::kMissing;
    }
    const bool listed = ListedAs(folder, name, entry);
    CloseHandle(folder);
    if (!listed) {
      CloseHandle(entry);
      return RootedFiles::Verdict::kOutside;
    }
    if (last) {
      file = entry;
      return RootedFiles::Verdict::kReadable;
    }
    folder = entry;
    start = end + 1;
  }
}

}  // namespace

// `path` resolved to the final path of what it names, or "" when it names
// nothing.
std::string RootedFiles::Resolved(const std::string& path) {
  HANDLE file = CreateFileW(common::SystemPath(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  const std::string resolved = FinalPathOf(file);
  CloseHandle(file);
  if (!resolved.empty()) return resolved;
  // Not every system gives the final path of a long one (Wine): the full
  // path then, its "." and ".." resolved.
  std::wstring full(32768, L'\0');
  const DWORD n = GetFullPathNameW(common::SystemPath(path).c_str(),
                                   static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n == 0 || n >= full.size()) return "";
  full.resize(n);
  return Unprefixed(full);
}

std::string RootedFiles::FolderOf(const std::string& path) {
  const size_t start = common::NameStart(path);
  return start == 0 ? std::string(".") : path.substr(0, start);
}

RootedFiles::Verdict RootedFiles::Judge(const char* path, std::string& resolved) const {
  if (path == nullptr || path[0] == '\0') return Verdict::kMissing;
  resolved = Resolved(path);
  unsigned long long size = 0;
  const common::FileKind kind =
      resolved.empty() ? common::FileKind::kMissing : common::KindOf(resolved, size);
  // The library probes folders of its own making (cut-down spellings of a
  // path it could not open); a folder is never a model's file.
  if (kind == common::FileKind::kMissing || kind == common::FileKind::kDirectory) {
    return Verdict::kMissing;
  }
  bool inside = SameText(resolved, input_);
  for (size_t i = 0; i < roots_.size() && !inside; ++i) inside = Inside(resolved, roots_[i]);
  if (!inside) return Verdict::kOutside;
  if (kind != common::FileKind::kRegular) return Verdict::kNotRegular;
  return Verdict::kReadable;
}

// The library turns the input's '/' into '\\'; the path is shown as the
// user spelled the input.
std::string RootedFiles::Shown(const char* path) const {
  std::string shown = path;
  if (inputSpelling_.find('\\') == std::string::npos) {
    for (char& c : shown) {
      if (c == '\\') c = '/';
    }
  }
  return shown;
}

bool RootedFiles::IdentityOf(const std::string& path, Identity& identity) {
  HANDLE file = CreateFileW(common::SystemPath(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return false;
  identity = IdentityOfInformation(information);
  return true;
}

Assimp::IOStream* RootedFiles::OpenReadable(const char* path, const std::string& resolved) {
  // Opened along the final path judged, each folder from the one before
  // it, so that a folder on the way swapped for a link or junction since is
  // found out, not followed; then the open file's own final path is judged
  // as well, where the system gives it.
  HANDLE file = nullptr;
  Verdict verdict = OpenPartByPart(resolved, file);
  if (verdict == Verdict::kMissing) return nullptr;
  if (verdict == Verdict::kOutside) {
    Note(path, resolved, verdict);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    verdict = Verdict::kNotRegular;
  } else if (const std::string opened = FinalPathOf(file); !opened.empty()) {
    bool inside = SameText(opened, input_);
    for (size_t i = 0; i < roots_.size() && !inside; ++i) inside = Inside(opened, roots_[i]);
    if (!inside) verdict = Verdict::kOutside;
  }
  if (verdict != Verdict::kReadable) {
    CloseHandle(file);
    Note(path, resolved, verdict);
    return nullptr;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "rb");
  if (stream == nullptr) {
    _close(descriptor);
    return nullptr;
  }
  return new ReadStream(stream);
}

}  // namespace sceneimport
