// What reading a file does alike on every platform.
#include "ReadStream.h"

namespace sceneimport {

ReadStream::~ReadStream() { std::fclose(file_); }

size_t ReadStream::Read(void* buffer, size_t size, size_t count) {
  return size == 0 || count == 0 ? 0 : std::fread(buffer, size, count, file_);
}

int ReadStream::Whence(aiOrigin origin) {
  return origin == aiOrigin_CUR ? SEEK_CUR : origin == aiOrigin_END ? SEEK_END : SEEK_SET;
}

}  // namespace sceneimport
