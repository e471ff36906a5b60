#include "BenchRun.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "AseExport.h"

namespace bench {
namespace {

// Answers the save dialog with a fixed path; remembers whether a message was
// shown. Allocates nothing.
class PathUi final : public ase::ExportUi {
 public:
  explicit PathUi(const char* path) : path_(path) {}

  bool AskTargetPath(char* path, int capacity) override {
    const size_t n = std::strlen(path_);
    if (n >= static_cast<size_t>(capacity)) return false;
    std::memcpy(path, path_, n + 1);
    return true;
  }
  void ShowMessage(const ase::UiMessage&) override { messageShown_ = true; }

  bool MessageShown() const { return messageShown_; }

 private:
  const char* path_;
  bool messageShown_ = false;
};

}  // namespace

ExportResult ExportToFile(ModelHandle model, const char* path) {
  PathUi ui(path);
  ExportResult result;
  bench_StartCountingAllocations();
  const int status = ase::RunExport(model, ui);
  result.allocations = bench_StopCountingAllocations();
  result.written = status == 0 && !ui.MessageShown();
  return result;
}

long long FileSize(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return -1;
  return static_cast<long long>(status.st_size);
}

bool ReadWholeFile(const char* path, std::string& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool FileHolds(const char* path, const std::string& bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::vector<char> chunk(1 << 20);
  size_t offset = 0;
  bool same = true;
  size_t n;
  while (same && (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
    same = offset + n <= bytes.size() && std::memcmp(chunk.data(), bytes.data() + offset, n) == 0;
    offset += n;
  }
  same = same && std::ferror(f) == 0 && offset == bytes.size();
  std::fclose(f);
  return same;
}

bool FilesIdentical(const char* a, const char* b, std::string& difference) {
  std::FILE* fa = std::fopen(a, "rb");
  std::FILE* fb = std::fopen(b, "rb");
  bool same = fa != nullptr && fb != nullptr;
  if (!same) difference = "cannot open both files";
  std::vector<char> ba(1 << 16), bb(1 << 16);
  long long offset = 0;
  long long line = 1;
  while (same) {
    const size_t na = std::fread(ba.data(), 1, ba.size(), fa);
    const size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
    const size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
      if (ba[i] != bb[i]) {
        difference = "first difference at byte " + std::to_string(offset + i) + ", line " +
                     std::to_string(line);
        same = false;
        break;
      }
      if (ba[i] == '\n') ++line;
    }
    if (same && na != nb) {
      difference = "one file ends at byte " + std::to_string(offset + n);
      same = false;
    }
    if (na == 0 || nb == 0) break;
    offset += static_cast<long long>(n);
  }
  if (fa != nullptr) std::fclose(fa);
  if (fb != nullptr) std::fclose(fb);
  return same;
}

}  // namespace bench
