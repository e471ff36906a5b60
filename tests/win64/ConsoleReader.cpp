// console_reader.exe: starts a program as Windows starts it for a double
// click (a console of its own), from a console window, or with its output
// redirected, and prints what its console window shows, for the tests of the
// window that stays (win64-test.sh, case console).
//
// usage: console_reader.exe own|shared|redirected FILE PROGRAM [ARGUMENT...]
//   own         PROGRAM gets a console of its own (CREATE_NEW_CONSOLE), as by
//               a double click or a drop. Once its screen shows "Press any key
//               to close this window", the reader checks that PROGRAM still
//               runs, presses a key in that console and waits for it to end.
//   shared      PROGRAM shares the reader's console, as when it is started
//               from a command prompt.
//   redirected  PROGRAM gets a console of its own but its stdout and stderr go
//               to the null device, as when a script starts it.
// FILE is a file that PROGRAM writes, after it has looked at its console: the
// reader attaches to PROGRAM's console only once FILE exists (or after two
// minutes without it), since a reader attached from the start would be a
// second process on that console.
// Prints the console's screen, its lines without their trailing blanks, as
// UTF-8, then "waited for a key" where PROGRAM asked and waited, and
// "exit N" with PROGRAM's exit status. Exit status 0 when PROGRAM ended, 1 when
// it did not end within two minutes (it is then stopped) or could not be
// started.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kLongestRunMs = 120000;
const std::wstring kPrompt = L"Press any key to close this window";

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// One argument quoted for a command line as the C runtime splits it.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE OpenConsoleFile(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The lines of the screen of the console this process is attached to.
std::vector<std::wstring> ScreenLines() {
  std::vector<std::wstring> lines;
  HANDLE output = OpenConsoleFile(L"CONOUT$");
  if (output == INVALID_HANDLE_VALUE) return lines;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output, &info) != 0) {
    const SHORT width = info.dwSize.X;
    std::wstring row(static_cast<size_t>(width), L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
      DWORD read = 0;
      if (ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(width), COORD{0, y},
                                      &read) == 0)
        break;
      std::wstring line = row.substr(0, read);
      line.erase(line.find_last_not_of(L' ') + 1);
      lines.push_back(line);
    }
  }
  CloseHandle(output);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool ShowsPrompt(const std::vector<std::wstring>& lines) {
  for (const std::wstring& line : lines) {
    if (line.find(kPrompt) != std::wstring::npos) return true;
  }
  return false;
}

void PressKey() {
  HANDLE input = OpenConsoleFile(L"CONIN$");
  if (input == INVALID_HANDLE_VALUE) return;
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    records[i].Event.KeyEvent.bKeyDown = i == 0;
    records[i].Event.KeyEvent.wRepeatCount = 1;
    records[i].Event.KeyEvent.wVirtualKeyCode = 'X';
    records[i].Event.KeyEvent.uChar.UnicodeChar = L'x';
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records, 2, &written);
  CloseHandle(input);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: console_reader.exe own|shared|redirected FILE PROGRAM [ARGUMENT...]\n");
    return 1;
  }
  const std::wstring mode = argv[1];
  const std::wstring written = argv[2];
  std::wstring commandLine;
  for (int i = 3; i < argc; ++i) commandLine += (i > 3 ? L" " : L"") + Quoted(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  HANDLE null = INVALID_HANDLE_VALUE;
  if (mode == L"shared") {
    // A console for the reader to share, where it has none.
    FreeConsole();
    AllocConsole();
  } else {
    flags |= CREATE_NEW_CONSOLE;
  }
  // The reader's own stdout (which the test reads) is no handle of the
  // program's: a program started by Explorer has none but its console's.
  if (mode == L"own") {
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
  }
  if (mode == L"redirected") {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null;
    startup.hStdOutput = null;
    startup.hStdError = null;
  }
  PROCESS_INFORMATION process{};
  if (CreateProcessW(argv[3], commandLine.data(), nullptr, nullptr, null != INVALID_HANDLE_VALUE,
                     flags, nullptr, nullptr, &startup, &process) == 0) {
    std::fprintf(stderr, "console_reader: cannot start the program (error %lu)\n", GetLastError());
    return 1;
  }
  if (mode != L"shared") {
    // The program's own console, read from here once the program has
    // written FILE, and after it ends.
    FreeConsole();
    bool ended = false;
    const ULONGLONG asked = GetTickCount64();
    while (GetFileAttributesW(written.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetTickCount64() - asked < kLongestRunMs) {
      ended = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
      if (ended) break;
    }
    if (ended || AttachConsole(process.dwProcessId) == 0) {
      std::printf("ended before its console could be read\n");
    }
  }

  bool waited = false;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    const bool ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
    if (mode == L"own" && !ended && ShowsPrompt(ScreenLines())) {
      // It asked: it must still be waiting for the key, however long.
      Sleep(200);
      waited = WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
      break;
    }
    if (ended) break;
    if (GetTickCount64() - start > kLongestRunMs) {
      for (const std::wstring& line : ScreenLines()) std::printf("%s\n", Utf8(line).c_str());
      std::printf("did not end\n");
      TerminateProcess(process.hProcess, 1);
      return 1;
    }
  }
  const std::vector<std::wstring> screen = ScreenLines();
  if (waited) PressKey();
  if (WaitForSingleObject(process.hProcess, kLongestRunMs) != WAIT_OBJECT_0) {
    std::printf("did not end after the key\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  for (const std::wstring& line : screen) std::printf("%s\n", Utf8(line).c_str());
  if (waited) std::printf("waited for a key\n");
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("exit %lu\n", status);
  return 0;
}
