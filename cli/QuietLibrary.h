// While the library's code runs, what it writes to stderr (a failed check's
// words, the C library's on a heap the library corrupted) goes nowhere, so
// that a file gives the one line the command says about it. This project's
// own stages keep stderr (a sanitizer's report among what they write), and
// the progress line reaches it through a copy of its descriptor.
// QuietLibraryPosix.cpp and QuietLibraryWindows.cpp implement it.
#ifndef CLI_QUIET_LIBRARY_H
#define CLI_QUIET_LIBRARY_H

#include <cstddef>
#include <string>

namespace cli {

class QuietLibrary {
 public:
  QuietLibrary();
  ~QuietLibrary();
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

  // Sends stderr nowhere (`quiet`) or back where it went.
  void Quiet(bool quiet);

  // Writes the command's own `text` where stderr went, quiet or not.
  void Write(const std::string& text) const;

  // The width of the terminal there, 80 where it says none.
  size_t Columns() const;

 private:
  int saved_ = -1;  // a copy of stderr's descriptor
  int null_ = -1;   // the null device
  bool quiet_ = false;
};

// Whether stderr is a terminal.
bool StderrIsTerminal();

// Keeps the signals a process gets (a stop, a time limit) from the calling
// thread, a helper of the progress line, so that they reach the thread that
// converts. Does nothing where signals are not sent so (Windows).
void KeepSignalsFromThisThread();

}  // namespace cli

#endif  // CLI_QUIET_LIBRARY_H
