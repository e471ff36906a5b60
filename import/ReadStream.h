// A file opened for reading, as the import library reads it: what the read
// roots hand the library for each file they let it open.
#ifndef IMPORT_READ_STREAM_H
#define IMPORT_READ_STREAM_H

#include <assimp/IOStream.hpp>
#include <cstdio>

namespace sceneimport {

// Reads `file`, which it owns and closes. Writes nothing. Seeking, telling
// and the size are one file per platform (ReadStreamPosix.cpp,
// ReadStreamWindows.cpp), for files past 2 GiB; the rest is ReadStream.cpp.
class ReadStream final : public Assimp::IOStream {
 public:
  explicit ReadStream(std::FILE* file) : file_(file) {}
  ~ReadStream() override;
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;

  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override;
  // 0 when the position cannot be told.
  size_t Tell() const override;
  // 0 when the size cannot be told.
  size_t FileSize() const override;
  void Flush() override {}

 private:
  // The C library's origin for `origin`.
  static int Whence(aiOrigin origin);

  std::FILE* file_;
};

}  // namespace sceneimport

#endif
