// The console window of its own that a double click or a drop gives the
// program: held open at the end until a key is pressed.
#include <windows.h>

#include <cstdlib>

#include "OwnConsole.h"

namespace cli {
namespace {

// Whether `handle` is a console rather than a file or a pipe.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void AskForKey() {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE) {
    static const wchar_t kPrompt[] = L"\r\nPress any key to close this window";
    DWORD written = 0;
    WriteConsoleW(output, kPrompt, static_cast<DWORD>(sizeof kPrompt / sizeof kPrompt[0] - 1),
                  &written, nullptr);
    // Keys pressed while the run went on do not answer it.
    FlushConsoleInputBuffer(input);
    for (;;) {
      INPUT_RECORD record{};
      DWORD read = 0;
      if (ReadConsoleInputW(input, &record, 1, &read) == 0 || read == 0) break;
      if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
    }
  }
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
}

}  // namespace

void HoldOwnConsoleAtExit() {
  // Two processes at least share a console started from a command prompt,
  // PowerShell or the runner: the shell or the parent and this one.
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) != 1) return;
  if (!IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) || !IsConsole(GetStdHandle(STD_ERROR_HANDLE)))
    return;
  std::atexit(AskForKey);
}

}  // namespace cli
