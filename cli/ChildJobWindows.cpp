// The child's side on Windows: the program started again by the runner
// waits until it is in its job object, reads the job it was handed and
// converts it, marking its phases in the shared mapping.
#include <cstdio>

#include "Conversion.h"
#include "Files.h"
#include "JobRunner.h"
#include "Messages.h"
#include "WindowsChild.h"
#include "WindowsRunner.h"

namespace cli {

int RunChildJob(int argc, char** argv) {
  ChildMode mode;
  if (!TakeChildMode(mode)) return -1;
  common::ProgramArguments(argc, argv);  // the standard streams in binary mode
  // Nothing is done before the child is in its job object: a command that
  // dies first leaves no child going on.
  HANDLE waited[2] = {mode.go, mode.parent};
  if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
    return static_cast<int>(kStoppedExitCode);
  }
  CloseHandle(mode.go);
  CloseHandle(mode.parent);

  Job handedJob;
  PreviewOptions previewOptions;
  const bool unpacked = UnpackMapping(mode.handed, handedJob, previewOptions);
  CloseHandle(mode.handed);
  if (!unpacked) {
    Print(Message("the job handed to this process could not be read"));
    return 1;
  }
  void* phaseView = MapViewOfFile(mode.phases, FILE_MAP_WRITE, 0, 0, SharedBytes(mode.count));
  if (phaseView != nullptr) {
    SetPhaseSlot(&static_cast<volatile Phase*>(phaseView)[mode.index]);
    SetCommitSlot(&CommitSlots(phaseView, mode.count)[mode.index]);
  }
  SetChildJobObject(mode.job);
  CatchChildStops();
  const int status = Convert(handedJob, previewOptions);
  std::fflush(nullptr);
  return status;
}

}  // namespace cli
