// The target file of an export, written so that a failed export leaves the
// target exactly as it was: the bytes go to a temporary file in the target's
// directory, which replaces the target only once everything is written,
// flushed to the disk and closed. After a power cut the target is the old
// file or the new one, never a partial one. A target that exists and is not
// a regular file (a device, a pipe) is written directly. A symbolic link
// keeps pointing where it did: the file it points to is the one replaced,
// or made, when the link points at no file yet.
#ifndef ASE_OUTPUT_FILE_H
#define ASE_OUTPUT_FILE_H

#include <cstddef>

#include "LineWriter.h"

namespace ase {

// The points at which writing a target can fail, for fault injection.
enum class WritePoint { Open, Write, Sync, Close, Replace };

// Test seam: asked before each operation on the target; a nonzero result is
// the error number with which that operation then fails.
class WriteFaults {
 public:
  virtual int Inject(WritePoint point) = 0;

 protected:
  ~WriteFaults() = default;
};

class OutputFile final : public OutputSink {
 public:
  // Longest path handled, terminator included.
  static constexpr size_t kMaxPath = 4096;

  explicit OutputFile(WriteFaults* faults = nullptr) : faults_(faults) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path` for writing. False when it cannot be; Reason() says why.
  bool Open(const char* path);
  bool Write(const char* data, size_t size) override;
  // Flushes the file to the disk, closes it and puts it in place of the
  // target. False when any of these fails; the temporary file is then gone
  // and the target untouched.
  bool Commit();

  // The system's reason for the last failure, or "" if none was given.
  const char* Reason() const { return reason_; }

 private:
  // The steps below differ by platform: OutputFilePosix.cpp and
  // OutputFileWindows.cpp each define them, and the build compiles one.

  // Copies `from` into a path buffer; false when it does not fit.
  static bool CopyPath(char* to, const char* from);
  // Fails with the C library's text for `error`.
  bool Fail(int error);
  // Fails with `text` (cut to fit) as the reason; the temporary file goes.
  bool FailWithText(const char* text);
  int Injected(WritePoint point) { return faults_ != nullptr ? faults_->Inject(point) : 0; }
  void Discard();
  bool IsOpen() const;
  // Writes all of `data` to the open file, or fails with the system's reason.
  bool WriteAll(const char* data, size_t size);
  // Flushes the open file to the disk, or fails with the system's reason.
  bool SyncFile();
  // Closes the open file; the system's error number, or 0.
  int CloseFile();
  // Puts the closed temporary file in the target's place, or fails with the
  // system's reason.
  bool ReplaceTarget();

  WriteFaults* faults_;
#ifdef _WIN32
  // Fails with the system's own text for the Windows error `code`.
  bool FailWithSystemError(unsigned long code);
  void* file_ = nullptr;  // the file's HANDLE, written directly: the writer buffers
#else
  int fd_ = -1;  // written directly: no stdio stream, nothing on the heap
#endif
  bool direct_ = false;  // writing the target itself, not a temporary file
  char target_[kMaxPath] = "";
  char temporary_[kMaxPath] = "";
  char reason_[160] = "";
};

}  // namespace ase

#endif  // ASE_OUTPUT_FILE_H
