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

}  // namespace bench

#endif  // BENCH_FILES_H
