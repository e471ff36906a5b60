// The command's text on Windows: UTF-16 without escape sequences to a
// console, UTF-8 bytes elsewhere.
#include <windows.h>
// After windows.h.
#include <io.h>

#include <cstdio>

#include "ConsoleText.h"
#include "WidePaths.h"

namespace cli {
namespace {

void WriteBytes(HANDLE to, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    const size_t left = text.size() - done;
    if (!WriteFile(to, text.data() + done,
                   left < 0x40000000u ? static_cast<DWORD>(left) : 0x40000000u, &n, nullptr) ||
        n == 0) {
      return;
    }
    done += n;
  }
}

// The width of the console `console`, 80 where it says none.
size_t Columns(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console, &info) && info.srWindow.Right > info.srWindow.Left) {
    return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
  return 80;
}

}  // namespace

void WriteText(void* handle, const std::string& text) {
  HANDLE to = static_cast<HANDLE>(handle);
  DWORD mode = 0;
  if (to == nullptr || to == INVALID_HANDLE_VALUE || GetConsoleMode(to, &mode) == 0) {
    WriteBytes(to, text);
    return;
  }
  // No escape sequence reaches a console, with virtual-terminal processing
  // or without: Wine's console takes the mode and shows the sequences all
  // the same, and a carriage return and blanks clear a line on every one.
  const std::wstring wide = common::Widen(WithoutEscapes(text, Columns(to)));
  size_t done = 0;
  while (done < wide.size()) {
    DWORD n = 0;
    // A console takes a limited number of characters per call; a piece
    // ends before a surrogate pair, never inside it.
    size_t piece = wide.size() - done < 8192 ? wide.size() - done : 8192;
    if (piece > 1 && wide[done + piece - 1] >= 0xD800 && wide[done + piece - 1] <= 0xDBFF) --piece;
    if (!WriteConsoleW(to, wide.data() + done, static_cast<DWORD>(piece), &n, nullptr) || n == 0) {
      return;
    }
    done += n;
  }
}

bool WriteStandardOutput(const std::string& text) {
  std::fflush(stdout);
  HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) != 0) {
    WriteText(out, text);
    return true;
  }
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

}  // namespace cli
