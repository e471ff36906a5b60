// Windows only: the pieces of the Windows job runner (JobRunnerWindows.cpp),
// each in a file of its own: the console's stops (RunStopsWindows.cpp), how a
// child's exit code is read (ExitStopWindows.cpp), the mappings a child is
// handed (ChildMappingsWindows.cpp), the environment variable that makes the
// program a child (ChildModeWindows.cpp), a child's start
// (StartChildWindows.cpp) and the child's side (ChildJobWindows.cpp).
#ifndef CLI_WINDOWS_RUNNER_H
#define CLI_WINDOWS_RUNNER_H

#include <windows.h>

#include <cstddef>
#include <string>
#include <thread>

#include "ChildPhase.h"
#include "JobPlan.h"
#include "Options.h"

namespace cli {

// How long the children have to end themselves after a stop.
constexpr DWORD kStopGraceMilliseconds = 3000;

// In the command's own process: Ctrl-C, Ctrl-Break and closing the console
// stop the run from now on. No new child is started, and those running end
// themselves (each gets the same event), or are ended after a moment.
void CatchRunStops();
// Whether one of them has come.
bool RunStopRequested();
// The words for the one that stopped the run ("stopped by Ctrl-C").
const char* RunStopWords();

// In a child: on a stop, the temporary file it writes goes, its target stays
// as it was, and the child ends at once, whatever its other thread is doing;
// an exception that nothing handles ends it at once, with the exception's
// code as its exit code, before any debugger or report is offered.
void CatchChildStops();

// What an exit code that is not 0 or 1 says of how the child ended, and the
// name of its exception, when it is one.
Stop StopOfExitCode(DWORD code, std::string& name);

// Whether `code` is an NTSTATUS of an error or a warning rather than an
// exit status a program chose.
bool IsStatusCode(DWORD code);

// The shared mapping of `jobs` jobs: each child's phase, then whether each
// child's ASE file has taken its target's place.
size_t SharedBytes(size_t jobs);
volatile int* CommitSlots(void* view, size_t jobs);

// A mapping that holds `bytes`, their size first; null with the system's
// error set when it cannot be made.
HANDLE MappingOf(const std::string& bytes);

// The job and preview options that MappingOf handed in `mapping`; false when
// they cannot be read.
bool UnpackMapping(HANDLE mapping, Job& job, PreviewOptions& previewOptions);

// What the parent tells a child: which of how many jobs it converts, and the
// handles it inherited.
struct ChildMode {
  size_t index = 0;
  size_t count = 0;
  HANDLE phases = nullptr;
  HANDLE job = nullptr;     // its job object, as the parent holds it
  HANDLE handed = nullptr;  // the mapping of its job (JobTransfer.h)
  HANDLE parent = nullptr;  // the command's process
  HANDLE go = nullptr;      // set once the child is in its job object
};

// Sets the environment variable that makes the program started next a
// child of `mode`, or, given null, removes it.
void SetChildMode(const ChildMode* mode);

// Reads the variable and removes it; false when this process is no child.
bool TakeChildMode(ChildMode& mode);

// A running child.
struct Running {
  size_t job;
  HANDLE process;
  HANDLE jobObject;
  HANDLE errRead;        // null for a lone job
  long long entry = -1;  // its report entry, -1 for none
  std::string err;
  std::thread reader;
  ULONGLONG startedAt = 0;  // GetTickCount64() when it was started
};

// Starts the child for job `index` of `count`, handed `job` and
// `previewOptions` (`reports`: with a report entry of its own), in its job
// object; in a batch its stderr is gathered by a thread of its own. False,
// with the reason, when it cannot, and nothing made for it left open.
bool StartChild(size_t index, size_t count, const Job& job, const PreviewOptions& previewOptions,
                bool batch, bool reports, HANDLE phases, Running& child, std::string& reason);

}  // namespace cli

#endif  // CLI_WINDOWS_RUNNER_H
