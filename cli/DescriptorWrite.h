// Writing the whole of a text to a POSIX file descriptor. Included only by
// the POSIX files of the command.
#ifndef CLI_DESCRIPTOR_WRITE_H
#define CLI_DESCRIPTOR_WRITE_H

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace cli {

// Writes `size` bytes from `data` to `fd`, again after an interrupted or a
// partial write. False when a write fails or writes nothing.
inline bool WriteAllTo(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

inline bool WriteAllTo(int fd, const std::string& text) {
  return WriteAllTo(fd, text.data(), text.size());
}

}  // namespace cli

#endif  // CLI_DESCRIPTOR_WRITE_H
