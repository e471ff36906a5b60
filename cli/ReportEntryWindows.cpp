/*
 * Keeps an entry in a file from MakeVanishingFile, its HANDLE carried as a long long and turned
 * back by HandleOf. Writing goes on from the handle's current position, while reading names each
 * offset itself.
 */
#include <windows.h>

#include "ReportEntry.h"
#include "WindowsChild.h"

namespace cli {

namespace {

HANDLE HandleOf(long long value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

}  // namespace

long long MakeReportEntry(std::string& reason) {
  HANDLE file = static_cast<HANDLE>(MakeVanishingFile());
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemMessage(GetLastError());
    return -1;
  }
  return static_cast<long long>(reinterpret_cast<intptr_t>(file));
}

bool WriteReportEntry(long long entry, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    // WriteFile may take less than it was given, so the rest is offered again. A write of 0 bytes
    // counts as failure, or the loop would not end.
    if (!WriteFile(HandleOf(entry), text.data() + done, static_cast<DWORD>(text.size() - done), &n,
                   nullptr) ||
        n == 0) {
      return false;
    }
    done += n;
  }
  return true;
}

std::string ReadReportEntry(long long entry) {
  std::string text;
  char buffer[4096];
  for (;;) {
    // At an offset of its own: the child moved the position they share.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(text.size() & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(text.size()) >> 32);
    DWORD n = 0;
    // Given an offset, ReadFile fails at the end of the file, so the end and an error both return
    // what was gathered.
    if (!ReadFile(HandleOf(entry), buffer, sizeof buffer, &n, &at) || n == 0) break;
    text.append(buffer, n);
  }
  return text;
}

void CloseReportEntry(long long entry) {
  if (entry >= 0) CloseHandle(HandleOf(entry));
}

}  // namespace cli
