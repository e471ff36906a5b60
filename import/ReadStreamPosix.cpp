// Seeking in a file read by the import, and its size, with the 64-bit
// offsets of the C library and the file's status.
#include <sys/stat.h>

#include "ReadStream.h"

namespace sceneimport {

aiReturn ReadStream::Seek(size_t offset, aiOrigin origin) {
  return fseeko(file_, static_cast<off_t>(offset), Whence(origin)) == 0 ? aiReturn_SUCCESS
                                                                        : aiReturn_FAILURE;
}

size_t ReadStream::Tell() const {
  const off_t at = ftello(file_);
  return at < 0 ? 0 : static_cast<size_t>(at);
}

size_t ReadStream::FileSize() const {
  struct stat status;
  return fstat(fileno(file_), &status) == 0 && status.st_size > 0
             ? static_cast<size_t>(status.st_size)
             : 0;
}

}  // namespace sceneimport
