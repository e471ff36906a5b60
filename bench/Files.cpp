/*
 * Reads, compares and converts files whole, and keeps the directory that a run works in. The
 * filesystem calls take an error_code, so a missing file gives -1 or false instead of an
 * exception. FilesIdentical holds both files in memory to find the place of a difference, while
 * FileHolds needs just one chunk beside the expected bytes.
 */
#include "Files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

long long FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Reserved at once: growing by doubling would need three times the file
  // in a 32-bit process's address space.
  const long long size = FileSize(path);
  // The size is a hint: at -1 or 0 nothing is reserved and the loop below still reads to the end.
  if (size > 0) bytes.reserve(static_cast<size_t>(size));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<char> chunk(1 << 20);
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) bytes.append(chunk.data(), n);
  // fread gives 0 at the end and on an error alike; ferror tells them apart.
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool FileHolds(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<char> chunk(1 << 20);
  size_t offset = 0;
  bool same = true;
  size_t n;
  while (same && (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
    // The length test comes first and keeps memcmp inside `bytes`: at offset 4 with 3 more read
    // against 6 expected, 7 <= 6 fails and nothing is compared.
    same = offset + n <= bytes.size() && std::memcmp(chunk.data(), bytes.data() + offset, n) == 0;
    offset += n;
  }
  // The offset catches a file that is a mere beginning of `bytes`.
  same = same && std::ferror(f) == 0 && offset == bytes.size();
  std::fclose(f);
  return same;
}

bool FilesIdentical(const std::string& a, const std::string& b, std::string& difference) {
  std::string bytesA, bytesB;
  if (!ReadWholeFile(a, bytesA) || !ReadWholeFile(b, bytesB)) {
    difference = "cannot read both files";
    return false;
  }
  size_t same = 0;
  long long line = 1;
  while (same < bytesA.size() && same < bytesB.size() && bytesA[same] == bytesB[same]) {
    if (bytesA[same] == '\n') ++line;
    ++same;
  }
  if (same == bytesA.size() && same == bytesB.size()) return true;
  difference = (same == bytesA.size() || same == bytesB.size()
                    ? "one file ends at byte " + std::to_string(same)
                    : "first difference at byte " + std::to_string(same)) +
               ", line " + std::to_string(line);
  return false;
}

std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (const char ch : text) {
    // A CR already there stays, so text that has CR LF would come out with CR CR LF.
    if (ch == '\n') result += '\r';
    result += ch;
  }
  return result;
}

ScratchDirectory::~ScratchDirectory() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

bool ScratchDirectory::Create(const std::string& parent) {
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  const unsigned long id = ProcessId();
  const std::filesystem::path dir =
      std::filesystem::path(parent) / ("ase-bench-" + std::to_string(id));
  // Also false for a directory that already exists. path_ then stays empty, and the destructor
  // leaves that directory alone.
  if (!std::filesystem::create_directory(dir, error)) return false;
  const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
  path_ = (error ? dir : absolute).string();
  return true;
}

}  // namespace bench
