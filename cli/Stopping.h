// Stopping a run from outside: SIGINT, SIGTERM and SIGHUP, to the command or
// to its process group, and the command's own end by SIGKILL.
//
// The command's process catches the three signals; its run loop then stops
// every child with the same signal, waits for them, removes any temporary
// file a child left, says how many files were written before the stop and
// ends by that signal. A child removes its own temporary file when one of
// the three signals stops it, and is sent SIGTERM by the kernel when the
// command's process dies, however it dies. Each child names its temporary
// file in a slot shared with the command's process before making the file,
// so the command removes it when the child could not (SIGKILL).
//
// StoppingLinux.cpp holds the Linux implementation (signal actions, a
// wake-up pipe, the parent-death signal).
#ifndef CLI_STOPPING_H
#define CLI_STOPPING_H

#include <sys/types.h>

#include <cstddef>

namespace cli {

// A slot of a page shared between the command and one child, where the
// child's output file names its temporary file (ase::OutputFile).
struct TemporarySlot {
  static constexpr size_t kCapacity = 4096;
  char path[kCapacity];
};

// In the command's process: catches SIGINT, SIGTERM and SIGHUP from now on,
// but for those it was started ignoring. False when the wake-up pipe cannot
// be made.
bool CatchStopSignals();

// The descriptor that becomes readable once a stop signal is caught, for
// poll(); -1 before CatchStopSignals().
int StopSignalDescriptor();

// The stop signal caught, or 0 while none was.
int CaughtStopSignal();

// In a child, right after fork(), before anything else: the command's
// handlers are set aside, the child removes the file that `slot` names and
// ends when a stop signal comes, and the kernel sends it SIGTERM should the
// command's process (`parent`) die. Returns false when the command's process
// has already died.
bool PrepareChild(TemporarySlot* slot, pid_t parent);

// Removes the temporary file that `slot` names, if any, and empties it.
// Async-signal-safe.
void RemoveNamedFile(TemporarySlot* slot);

// Ends the command's process by `signal`, as if it had not been caught, so
// that the shell sees it stopped by it (exit status 128 + the signal).
[[noreturn]] void EndBySignal(int signal);

}  // namespace cli

#endif  // CLI_STOPPING_H
