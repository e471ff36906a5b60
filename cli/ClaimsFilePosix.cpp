/*
 * Keeps the claims in a named temporary file that processes share by its path. Make only creates
 * the file and returns its name; Open must succeed before Lock, Append or ReadAll can use the
 * descriptor, and Remove takes the name away.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ClaimsFile.h"
#include "DescriptorWrite.h"

namespace cli {

std::string ClaimsFile::Make() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/ase-export-claims-XXXXXX";
  // mkstemp writes the chosen name over the X's in place, so `pattern` is then the real path.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return "";
  close(fd);
  return pattern;
}

void ClaimsFile::Remove(const std::string& path) { unlink(path.c_str()); }

ClaimsFile::~ClaimsFile() { Close(); }

bool ClaimsFile::Open(const std::string& path) {
  // Each Open has an open file description of its own, which is what flock() locks by, so separate
  // openers exclude each other.
  handle_ = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  return handle_ >= 0;
}

void ClaimsFile::Lock() {
  while (flock(static_cast<int>(handle_), LOCK_EX) != 0 && errno == EINTR) {
  }
}

void ClaimsFile::Unlock() { flock(static_cast<int>(handle_), LOCK_UN); }

bool ClaimsFile::Append(const std::string& bytes) {
  return WriteAllTo(static_cast<int>(handle_), bytes);
}

std::string ClaimsFile::ReadAll() {
  std::string all;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(static_cast<int>(handle_), buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return all;
}

bool ClaimsFile::Close() {
  if (handle_ < 0) return true;
  const bool closed = close(static_cast<int>(handle_)) == 0;
  // Makes a second Close, such as the destructor's, do nothing.
  handle_ = -1;
  return closed;
}

}  // namespace cli
