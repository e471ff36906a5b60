// How a signal stopped a child, on POSIX.
#include <signal.h>

#include <csignal>

#include "ChildPhase.h"

namespace cli {

namespace {

sigset_t beforeHold;

}  // namespace

void HoldStops() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  sigprocmask(SIG_BLOCK, &stops, &beforeHold);
}

void ReleaseStops() { sigprocmask(SIG_SETMASK, &beforeHold, nullptr); }

Stop StopOf(int signal, const EndNotes& notes) {
  if (signal == SIGXCPU) return Stop::kTimeLimit;
  switch (signal) {
    case SIGABRT:
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGKILL:
      // Whatever ends a child after its memory bound refused it (an
      // exception nobody caught, a pointer left null, the kernel's killer)
      // comes of that.
      if (notes.outOfMemory != 0) return Stop::kOutOfMemory;
      break;
    default:
      return Stop::kOther;
  }
  switch (signal) {
    case SIGABRT:
      // The C library stops on a heap it found corrupted by abort() of its
      // own, which notes nothing: that is a crash, as when the processor
      // catches the fault.
      return notes.checkFailed != 0 ? Stop::kFailedCheck : Stop::kCrash;
    case SIGKILL:
      return Stop::kOther;
    default:
      return Stop::kCrash;
  }
}

}  // namespace cli
