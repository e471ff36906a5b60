// How a signal stopped a child, on POSIX.
#include <csignal>

#include "ChildPhase.h"

namespace cli {

Stop StopOf(int signal, bool oomKilled) {
  switch (signal) {
    case SIGXCPU:
      return Stop::kTimeLimit;
    case SIGABRT:
      return Stop::kFailedCheck;
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
      return Stop::kCrash;
    case SIGKILL:
      return oomKilled ? Stop::kOutOfMemory : Stop::kOther;
    default:
      return Stop::kOther;
  }
}

}  // namespace cli
