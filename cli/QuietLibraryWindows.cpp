// The C runtime's descriptors on Windows: stderr's descriptor 2 pointed at
// the null device while the library runs (the runtime sets the process's
// standard error handle with it).
#include <windows.h>
// After windows.h.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "ConsoleText.h"
#include "QuietLibrary.h"

namespace cli {

QuietLibrary::QuietLibrary() {
  saved_ = _dup(2);
  null_ = _open("NUL", _O_WRONLY | _O_BINARY);
}

QuietLibrary::~QuietLibrary() {
  Quiet(false);
  if (saved_ >= 0) _close(saved_);
  if (null_ >= 0) _close(null_);
}

void QuietLibrary::Quiet(bool quiet) {
  if (saved_ < 0 || null_ < 0 || quiet == quiet_) return;
  std::fflush(stderr);
  if (_dup2(quiet ? null_ : saved_, 2) == 0) quiet_ = quiet;
}

void QuietLibrary::Write(const std::string& text) const {
  WriteText(reinterpret_cast<void*>(_get_osfhandle(saved_ >= 0 ? saved_ : 2)), text);
}

size_t QuietLibrary::Columns() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(saved_ >= 0 ? saved_ : 2));
  if (GetConsoleScreenBufferInfo(console, &info) && info.srWindow.Right > info.srWindow.Left) {
    return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
  return 80;
}

bool StderrIsTerminal() { return _isatty(2) != 0; }

void KeepSignalsFromThisThread() {}

}  // namespace cli
