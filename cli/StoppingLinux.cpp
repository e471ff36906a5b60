#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "StopRemovals.h"
#include "Stopping.h"

namespace cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t caughtSignal = 0;
int wakeRead = -1;
int wakeWrite = -1;
TemporarySlot* childSlot = nullptr;

extern "C" void CatchInCommand(int signal) {
  if (caughtSignal == 0) caughtSignal = signal;
  const int saved = errno;
  const char byte = 0;
  // Non-blocking: a full pipe already wakes the loop.
  [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
  errno = saved;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int other : kStopSignals) sigaddset(&action.sa_mask, other);
  action.sa_flags = handler == SIG_DFL || handler == SIG_IGN ? 0 : SA_RESTART;
  sigaction(signal, &action, nullptr);
}

extern "C" void StopChild(int signal) {
  RemoveNamedFile(childSlot);
  const StopRemoval* const last = LastStopRemoval();
  for (const StopRemoval* file = FirstStopRemoval(); file != nullptr && file != last;
       file = file->next) {
    unlink(file->path);
  }
  EndBySignal(signal);
}

}  // namespace

bool CatchStopSignals() {
  // Caught already (a run of --watch after the first).
  if (wakeRead >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wakeRead = fds[0];
  wakeWrite = fds[1];
  for (const int signal : kStopSignals) {
    // A signal the command was started ignoring (nohup, a background job's
    // SIGINT) stays ignored, for the command and its children.
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    if (before.sa_handler != SIG_IGN) SetHandler(signal, CatchInCommand);
  }
  return true;
}

int StopSignalDescriptor() { return wakeRead; }

int CaughtStopSignal() { return caughtSignal; }

bool PrepareChild(TemporarySlot* slot, pid_t parent) {
  childSlot = slot;
  for (const int signal : kStopSignals) {
    // An ignored signal stays ignored, as the command was started.
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    if (before.sa_handler != SIG_IGN) SetHandler(signal, StopChild);
  }
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
  wakeRead = wakeWrite = -1;
  caughtSignal = 0;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The command may have died before the line above took effect.
  return getppid() == parent;
}

void RemoveNamedFile(TemporarySlot* slot) {
  if (slot == nullptr || slot->path[0] == '\0') return;
  unlink(slot->path);
  slot->path[0] = '\0';
}

void EndBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Not reached for the signals that end a process.
  _exit(128 + signal);
}

}  // namespace cli
