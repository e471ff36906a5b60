// Seeking in a file read by the import, and its size, with the 64-bit
// offsets of the Windows C library; the size is found at the file's end.
#include "ReadStream.h"

namespace sceneimport {

aiReturn ReadStream::Seek(size_t offset, aiOrigin origin) {
  return _fseeki64(file_, static_cast<long long>(offset), Whence(origin)) == 0 ? aiReturn_SUCCESS
                                                                               : aiReturn_FAILURE;
}

size_t ReadStream::Tell() const {
  const long long at = _ftelli64(file_);
  return at < 0 ? 0 : static_cast<size_t>(at);
}

size_t ReadStream::FileSize() const {
  const long long at = _ftelli64(file_);
  if (at < 0 || _fseeki64(file_, 0, SEEK_END) != 0) return 0;
  const long long size = _ftelli64(file_);
  _fseeki64(file_, at, SEEK_SET);
  return size < 0 ? 0 : static_cast<size_t>(size);
}

}  // namespace sceneimport
