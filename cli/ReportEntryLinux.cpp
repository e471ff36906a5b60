/*
 * Keeps an entry in an anonymous memory file, whose descriptor travels as a long long. Reading
 * passes its own offsets, so it begins at 0 wherever the position shared with a forked child
 * stands.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DescriptorWrite.h"
#include "ReportEntry.h"

namespace cli {

long long MakeReportEntry(std::string& reason) {
  // Forked children keep the descriptor; no program is executed with it.
  const int fd = memfd_create("ase-export-report", MFD_CLOEXEC);
  if (fd < 0) reason = std::strerror(errno);
  return fd;
}

bool WriteReportEntry(long long entry, const std::string& text) {
  return WriteAllTo(static_cast<int>(entry), text);
}

std::string ReadReportEntry(long long entry) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n =
        pread(static_cast<int>(entry), buffer, sizeof buffer, static_cast<off_t>(text.size()));
    // An interrupted read is tried again at the same offset; the end or another error returns what
    // was gathered.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

void CloseReportEntry(long long entry) {
  if (entry >= 0) close(static_cast<int>(entry));
}

}  // namespace cli
