// The run's claims file: the names of the files a run reads and writes, which
// the command makes and its children append the textures they write to,
// each under an exclusive lock. ClaimsFilePosix.cpp and ClaimsFileWindows.cpp
// implement it.
#ifndef CLI_CLAIMS_FILE_H
#define CLI_CLAIMS_FILE_H

#include <string>

namespace cli {

class ClaimsFile {
 public:
  // Makes a new, empty claims file in the folder for temporary files; its
  // path, or "" with errno set.
  static std::string Make();
  // Removes the claims file at `path`.
  static void Remove(const std::string& path);

  ClaimsFile() = default;
  ~ClaimsFile();
  ClaimsFile(const ClaimsFile&) = delete;
  ClaimsFile& operator=(const ClaimsFile&) = delete;

  // Opens the claims file at `path` for reading and appending. False with
  // errno set when it cannot.
  bool Open(const std::string& path);
  // Waits for the file's exclusive lock, and gives it back.
  void Lock();
  void Unlock();
  // Appends `bytes` at its end. False when they could not all be written.
  bool Append(const std::string& bytes);
  // Everything the file holds.
  std::string ReadAll();
  // Closes it; false when the close failed.
  bool Close();

 private:
  long long handle_ = -1;  // the descriptor, or the HANDLE's value
};

}  // namespace cli

#endif  // CLI_CLAIMS_FILE_H
