// The run's claims file: the names of the files a run reads and writes, which
// the command makes before its children start and they append the textures
// they write to, each under an exclusive lock. The file has no name that a
// stop, however abrupt, could leave behind: on POSIX it is a memory file
// (memfd) that the forked children share; on Windows a file in the folder for
// temporary files that goes with its last handle (FILE_FLAG_DELETE_ON_CLOSE),
// its lock an unnamed mutex, both handed down to each child.
// ClaimsFileLinux.cpp and ClaimsFileWindows.cpp implement it.
#ifndef CLI_CLAIMS_FILE_H
#define CLI_CLAIMS_FILE_H

#include <string>

namespace cli {

// What a process holds of the claims file: its descriptor, or the values of
// the file's and the lock's HANDLEs on Windows (`lock` is unused on POSIX);
// -1 for none.
struct ClaimsHandle {
  long long file = -1;
  long long lock = -1;
};

class ClaimsFile {
 public:
  ClaimsFile() = default;
  // The claims file that `inherited` names, open already in this process:
  // used, never closed.
  explicit ClaimsFile(const ClaimsHandle& inherited) : handle_(inherited) {}
  ~ClaimsFile();  // closes the file Make made
  ClaimsFile(const ClaimsFile&) = delete;
  ClaimsFile& operator=(const ClaimsFile&) = delete;

  // Makes a new, empty claims file, for reading and appending, which the
  // processes this one starts can inherit. False with errno set when it
  // cannot.
  bool Make();
  const ClaimsHandle& handle() const { return handle_; }

  // Waits for the file's exclusive lock, held against every other process;
  // false with errno set when it cannot be had. Unlock gives it back.
  bool Lock();
  void Unlock();
  // Appends `bytes` at its end. False when they could not all be written.
  bool Append(const std::string& bytes);
  // Everything the file holds.
  std::string ReadAll();

 private:
  ClaimsHandle handle_;
  bool owned_ = false;  // made here, and closed here
};

}  // namespace cli

#endif  // CLI_CLAIMS_FILE_H
