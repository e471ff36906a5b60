// The console's stops on Windows: Ctrl-C, Ctrl-Break and closing the console
// stop the run in the command's process, and end a child at once.
#include <windows.h>

#include <mutex>

#include "Files.h"
#include "OutputFile.h"
#include "StopRemovals.h"
#include "WindowsChild.h"
#include "WindowsRunner.h"

namespace cli {

namespace {

// Set by the console's handler, which runs on a thread of its own.
std::mutex stopping;
bool stopRequested = false;
DWORD stopEvent = CTRL_C_EVENT;  // the event that stopped the run

bool IsStopEvent(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

BOOL WINAPI StopRun(DWORD event) {
  if (!IsStopEvent(event)) return FALSE;
  std::lock_guard<std::mutex> lock(stopping);
  if (!stopRequested) stopEvent = event;
  stopRequested = true;
  return TRUE;
}

LONG WINAPI EndOnException(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

BOOL WINAPI StopChild(DWORD event) {
  if (!IsStopEvent(event)) return FALSE;
  AwaitHeldStops();
  ase::DiscardPendingTemporary();
  const StopRemoval* const last = LastStopRemoval();
  for (const StopRemoval* file = FirstStopRemoval(); file != nullptr && file != last;
       file = file->next) {
    common::RemoveFile(file->path);
  }
  TerminateProcess(GetCurrentProcess(), kStoppedExitCode);
  return TRUE;
}

}  // namespace

void CatchRunStops() { SetConsoleCtrlHandler(StopRun, TRUE); }

bool RunStopRequested() {
  std::lock_guard<std::mutex> lock(stopping);
  return stopRequested;
}

const char* RunStopWords() {
  std::lock_guard<std::mutex> lock(stopping);
  return stopEvent == CTRL_BREAK_EVENT   ? "stopped by Ctrl-Break"
         : stopEvent == CTRL_CLOSE_EVENT ? "stopped as the console closed"
                                         : "stopped by Ctrl-C";
}

void CatchChildStops() {
  SetConsoleCtrlHandler(StopChild, TRUE);
  SetUnhandledExceptionFilter(EndOnException);
}

}  // namespace cli
