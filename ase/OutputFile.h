// The target file of an export, written so that a failed export leaves the
// target exactly as it was: the bytes go to a temporary file in the target's
// directory, which replaces the target only once everything is written,
// flushed to the disk and closed. After a power cut the target is the old
// file or the new one, never a partial one. On POSIX systems the temporary
// file has no name until it is flushed, where the file system allows it, so
// that a process killed while writing leaves nothing behind. A target that
// exists and is not a regular file (a device, a pipe), or that names one of
// the process's descriptors, is written directly (TargetPath.h). A symbolic
// link keeps pointing where it did: the file it points to is the one
// replaced, or made, when the link points at no file yet. A file opened by
// OpenNew replaces nothing: it only ever takes a name that nothing has.
#ifndef ASE_OUTPUT_FILE_H
#define ASE_OUTPUT_FILE_H

#include <cstddef>

#include "LineWriter.h"
#include "WriteFaults.h"

namespace ase {

class OutputFile final : public OutputSink {
 public:
  // Longest path handled, terminator included.
  static constexpr size_t kMaxPath = 4096;

  // `faults` is for the tests alone (WriteFaults.h); the programs pass none.
  explicit OutputFile(WriteFaults* faults = nullptr) : faults_(faults) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path` for writing. False when it cannot be; Reason() says why.
  bool Open(const char* path);
  // Opens a new file that is to be called `path` and replaces nothing:
  // `path` is taken as it is (a link there is not followed), and Commit
  // gives the written file that name only if nothing is called so by then,
  // not even a link that points at no file, in one step of the file system
  // (so two processes never both get the name). Commit then fails with
  // NameTaken() true when the name is taken. False when it cannot be opened.
  bool OpenNew(const char* path);
  bool Write(const char* data, size_t size) override;
  // Flushes the file to the disk, closes it and puts it in place of the
  // target. False when any of these fails; the temporary file is then gone
  // and the target untouched.
  bool Commit();

  // Calls `replaced` (null calls nothing) the moment a Commit has put the
  // file in the target's place, or has closed a target written directly,
  // before anything else is done (the folder's sync among them): whoever
  // counts the files written then counts this one, however soon after the
  // process is stopped.
  void CallWhenReplaced(void (*replaced)()) { whenReplaced_ = replaced; }

  // The system's reason for the last failure, or "" if none was given.
  const char* Reason() const { return reason_; }
  // Whether Commit of a file opened by OpenNew failed because something
  // else is called by its name.
  bool NameTaken() const { return nameTaken_; }

  // From now on names each temporary file that this process makes in
  // `slot` (`capacity` chars, the name NUL-terminated) before the file is
  // made, and empties the slot once the file is gone, renamed into place or
  // removed: another process that shares the slot can then remove the file
  // should this one be killed while writing it. The first char is written
  // last, so the slot holds a whole name or none. Null names them nowhere.
  static void NameTemporaryFilesIn(char* slot, size_t capacity);

 private:
  // The steps below differ by platform: OutputFileLinux.cpp and
  // OutputFileWindows.cpp each define them, and the build compiles one.

  // Copies `from` into a path buffer; false when it does not fit.
  static bool CopyPath(char* to, const char* from);
  // Names `path` in the slot of NameTemporaryFilesIn, or empties it (null).
  static void NameTemporaryFile(const char* path);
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
  // Gives the closed temporary file the target's name if nothing has it
  // (OpenNew), or fails with the system's reason, NameTaken() set when the
  // name was taken.
  bool TakeTargetName();
  // Creates the temporary file in the target's folder, or fails.
  bool CreateTemporaryBeside();
  // Removes the temporary file, written or not.
  void RemoveTemporary();

  // Calls whenReplaced_, if set.
  void NoteReplaced() const {
    if (whenReplaced_ != nullptr) whenReplaced_();
  }

  WriteFaults* faults_;
  void (*whenReplaced_)() = nullptr;
  // Windows only (OutputFileWindows.cpp): fails with the system's own text
  // for the Windows error `code`.
  bool FailWithSystemError(unsigned long code);
  // The open file, written directly (the writer buffers; no stdio stream,
  // nothing on the heap): a descriptor on POSIX, a HANDLE on Windows. Each
  // platform's file uses its own and leaves the other as it is.
  int fd_ = -1;
  void* file_ = nullptr;
  bool direct_ = false;   // writing the target itself, not a temporary file
  bool unnamed_ = false;  // the temporary file has no name yet (POSIX's O_TMPFILE)
  bool newName_ = false;  // opened by OpenNew: the target's name is taken, never replaced
  bool nameTaken_ = false;
  char target_[kMaxPath] = "";
  char temporary_[kMaxPath] = "";
  char reason_[160] = "";
};

// Windows only (OutputFileWindows.cpp): deletes the temporary file that an
// OutputFile of this process is writing, if there is one, leaving its target
// as it was. Safe to call from another thread (a console control handler)
// while the writing goes on, which then fails.
void DiscardPendingTemporary();

}  // namespace ase

#endif  // ASE_OUTPUT_FILE_H
