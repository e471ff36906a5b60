#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "ClaimsFile.h"
#include "DescriptorWrite.h"

namespace cli {

namespace {

int DescriptorOf(const ClaimsHandle& handle) { return static_cast<int>(handle.file); }

// A lock of the whole file. A record lock, not flock(): the children share
// one open file, and flock() would count them all as its one owner.
bool LockWhole(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  for (;;) {
    if (fcntl(fd, F_SETLKW, &whole) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

ClaimsFile::~ClaimsFile() {
  if (owned_ && handle_.file >= 0) close(DescriptorOf(handle_));
}

bool ClaimsFile::Make() {
  // Forked children keep the descriptor; no program is executed with it.
  const int fd = memfd_create("ase-export-claims", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (fcntl(fd, F_SETFL, O_APPEND) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  handle_.file = fd;
  owned_ = true;
  return true;
}

bool ClaimsFile::Lock() { return LockWhole(DescriptorOf(handle_), F_WRLCK); }

void ClaimsFile::Unlock() { LockWhole(DescriptorOf(handle_), F_UNLCK); }

bool ClaimsFile::Append(const std::string& bytes) {
  return WriteAllTo(DescriptorOf(handle_), bytes);
}

std::string ClaimsFile::ReadAll() {
  std::string all;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(DescriptorOf(handle_), buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return all;
}

}  // namespace cli
