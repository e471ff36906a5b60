/*
 * Silences stderr by pointing its descriptor at the null device with dup2, and brings it back from
 * a duplicate taken in the constructor. The command's own text and the width query go through that
 * duplicate, so they work in either state. The object must be made while stderr still goes where
 * it should return to.
 */
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "DescriptorWrite.h"
#include "QuietLibrary.h"

namespace cli {

QuietLibrary::QuietLibrary() {
  // The C library's fatal messages go to stderr, not to the terminal.
  setenv("LIBC_FATAL_STDERR_", "1", 1);
  // Numbered 3 or above, so the copy cannot land on a standard descriptor that happens to be
  // closed.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  null_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
}

QuietLibrary::~QuietLibrary() {
  Quiet(false);
  if (saved_ >= 0) close(saved_);
  if (null_ >= 0) close(null_);
}

void QuietLibrary::Quiet(bool quiet) {
  if (saved_ < 0 || null_ < 0 || quiet == quiet_) return;
  std::fflush(stderr);
  // quiet_ changes only when dup2 worked, so a failed switch is tried again by the next call.
  if (dup2(quiet ? null_ : saved_, STDERR_FILENO) == STDERR_FILENO) quiet_ = quiet;
}

void QuietLibrary::Write(const std::string& text) const {
  WriteAllTo(saved_ >= 0 ? saved_ : STDERR_FILENO, text);
}

size_t QuietLibrary::Columns() const {
  winsize size{};
  if (ioctl(saved_ >= 0 ? saved_ : STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void KeepSignalsFromThisThread() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace cli
