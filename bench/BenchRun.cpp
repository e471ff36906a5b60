/*
 * Runs one export with its heap calls counted, and compares a file with expected bytes or with
 * another file. The comparisons read piece by piece, so no file is loaded whole. A file that
 * cannot be opened counts as a mismatch.
 */
#include "BenchRun.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "AseExport.h"

namespace bench {
ExportResult ExportToFile(ModelHandle model, const char* path) {
  ExportResult result;
  bench_StartCountingAllocations();
  {
    // The inner block ends the file object before counting stops, so heap calls in its destructor
    // are counted too.
    ase::OutputFile file;
    result.written = file.Open(path) &&
                     ase::ExportModel(model, file).outcome == ase::ExportOutcome::kWritten &&
                     file.Commit();
  }
  result.allocations = bench_StopCountingAllocations();
  return result;
}

long long FileSize(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return -1;
  return static_cast<long long>(status.st_size);
}

bool FileHolds(const char* path, const std::string& bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::vector<char> chunk(1 << 20);
  size_t offset = 0;
  bool same = true;
  size_t n;
  while (same && (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
    // The length test comes first, so a file longer than bytes ends the loop before memcmp reads
    // past them.
    same = offset + n <= bytes.size() && std::memcmp(chunk.data(), bytes.data() + offset, n) == 0;
    offset += n;
  }
  // A file that is only a beginning of bytes passes the loop; the offset test finds it.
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
      // Counted after the comparison, so the reported line is the one the differing byte stands
      // on.
      if (ba[i] == '\n') ++line;
    }
    // A 10-byte file that begins a 12-byte one is reported as ending at byte 10.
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
