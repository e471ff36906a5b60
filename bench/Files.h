// Whole files for the benchmark's checks, on either platform.
#ifndef BENCH_FILES_H
#define BENCH_FILES_H

#include <string>

namespace bench {

// Size of the file at `path` in bytes, or -1.
long long FileSize(const std::string& path);

// Reads a whole file into `bytes`.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// True when the file at `path` holds exactly `bytes`.
bool FileHolds(const std::string& path, const std::string& bytes);

// True when both files hold the same bytes; otherwise `difference` says
// where they first differ.
bool FilesIdentical(const std::string& a, const std::string& b, std::string& difference);

// `text` with a CR before every LF.
std::string WithCrLf(const std::string& text);

// A directory of the run's own, `parent`/ase-bench-PID, made by Create
// (which makes `parent` too when it is missing) and removed with everything
// in it when the object goes, however the run ends.
class ScratchDirectory {
 public:
  ScratchDirectory() = default;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  // False when the directory cannot be made (or is there already).
  bool Create(const std::string& parent);
  // Absolute; empty before Create succeeded.
  const std::string& Path() const { return path_; }

 private:
  // This process's id, which names the directory (ScratchPosix.cpp,
  // ScratchWindows.cpp).
  static unsigned long ProcessId();

  std::string path_;
};

}  // namespace bench

#endif  // BENCH_FILES_H
