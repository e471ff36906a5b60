// Windows only: what the job runner (JobRunnerWindows.cpp and the files of
// WindowsRunner.h) and the import's bounds in the child
// (ImportBoundsWindows.cpp) share.
#ifndef CLI_WINDOWS_CHILD_H
#define CLI_WINDOWS_CHILD_H

#include <string>

namespace cli {

// Exit codes of a child that the command's own code gives: past its import's
// processor time, stopped by abort() (the C library's own code for it),
// ended with the run on Ctrl-C, and past its import's memory. None is an exit status of a
// conversion (0 or 1) nor an NTSTATUS.
constexpr unsigned long kTimeLimitExitCode = 0x000000A1;
constexpr unsigned long kAbortExitCode = 3;
constexpr unsigned long kStoppedExitCode = 0x000000A2;
// Past its import's memory: the file is out of memory, as when an
// allocation fails.
constexpr unsigned long kMemoryLimitExitCode = 0x000000A3;

// The job object that bounds this child, handed down by the parent; none
// in the parent.
void SetChildJobObject(void* job);

// The processor time, user and kernel, that the process of the HANDLE
// `process` has used, in seconds; 0 when it cannot be read.
double ProcessorSeconds(void* process);

// In a child's stop handler: waits while a commit holds the stops
// (HoldStops, ChildPhase.h), and holds them from then on. ChildPhaseWindows.cpp.
void AwaitHeldStops();

// The system's text for the Windows error `code`, without its line end.
std::string SystemMessage(unsigned long code);

// A new, empty file in the folder for temporary files, open for reading and
// writing, that the system deletes once its last handle is closed, however
// the processes holding one end; not inheritable (each child is given a copy
// of its own). Its HANDLE, or INVALID_HANDLE_VALUE with the system's error
// set. VanishingFileWindows.cpp.
void* MakeVanishingFile();

}  // namespace cli

#endif  // CLI_WINDOWS_CHILD_H
