// The read roots on Windows: paths resolved by the system (links and ".."
// followed, the final path of the file itself), compared without case as
// the file system compares names, files opened through the wide-character
// functions (common/Files.h).
#include <windows.h>

#include <cstdio>

#include "Files.h"
#include "PathNames.h"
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

// A file opened for reading, as the library reads it.
class ReadStream final : public Assimp::IOStream {
 public:
  explicit ReadStream(std::FILE* file) : file_(file) {}
  ~ReadStream() override { std::fclose(file_); }
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;

  size_t Read(void* buffer, size_t size, size_t count) override {
    return size == 0 || count == 0 ? 0 : std::fread(buffer, size, count, file_);
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    const int whence = origin == aiOrigin_CUR   ? SEEK_CUR
                       : origin == aiOrigin_END ? SEEK_END
                                                : SEEK_SET;
    return _fseeki64(file_, static_cast<long long>(offset), whence) == 0 ? aiReturn_SUCCESS
                                                                         : aiReturn_FAILURE;
  }
  size_t Tell() const override {
    const long long at = _ftelli64(file_);
    return at < 0 ? 0 : static_cast<size_t>(at);
  }
  size_t FileSize() const override {
    const long long at = _ftelli64(file_);
    if (at < 0 || _fseeki64(file_, 0, SEEK_END) != 0) return 0;
    const long long size = _ftelli64(file_);
    _fseeki64(file_, at, SEEK_SET);
    return size < 0 ? 0 : static_cast<size_t>(size);
  }
  void Flush() override {}

 private:
  std::FILE* file_;
};

}  // namespace

// `path` resolved to the final path of what it names, with '\\' and without
// the "\\?\" prefix, or "" when it names nothing.
std::string RootedFiles::Resolved(const std::string& path) {
  HANDLE file = CreateFileW(common::SystemPath(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::wstring finalPath(32768, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file, finalPath.data(), static_cast<DWORD>(finalPath.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (n == 0 || n >= finalPath.size()) {
    // Not every system gives the final path of a long one (Wine): the full
    // path then, its "." and ".." resolved.
    const std::wstring system = common::SystemPath(path);
    n = GetFullPathNameW(system.c_str(), static_cast<DWORD>(finalPath.size()), finalPath.data(),
                         nullptr);
    if (n == 0 || n >= finalPath.size()) return "";
  }
  finalPath.resize(n);
  if (finalPath.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    finalPath = L"\\\\" + finalPath.substr(8);
  } else if (finalPath.compare(0, 4, L"\\\\?\\") == 0) {
    finalPath = finalPath.substr(4);
  }
  while (finalPath.size() > 3 && finalPath.back() == L'\\') finalPath.pop_back();
  return common::Narrow(finalPath);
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

Assimp::IOStream* RootedFiles::OpenReadable(const char*, const std::string& resolved) {
  std::FILE* file = common::OpenFile(resolved, "rb");
  return file != nullptr ? new ReadStream(file) : nullptr;
}

}  // namespace sceneimport
