/*
 * Makes a temporary file that the system deletes once its last handle is closed, trying up to 100
 * names; the caller owns the handle returned.
 */
#include <windows.h>

#include <string>

#include "WindowsChild.h"

namespace cli {

void* MakeVanishingFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // Zero is a failure; a length above MAX_PATH means the folder did not fit the buffer.
  if (length == 0 || length > MAX_PATH) return INVALID_HANDLE_VALUE;
  static unsigned long sequence = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path =
        std::wstring(folder) + L"ase-export-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
        std::to_wstring(++sequence) + L"-" + std::to_wstring(GetTickCount64() & 0xFFFFFF) + L".tmp";
    // Made and marked in one call, so that no moment leaves a name behind.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    // Only a name already taken is worth another try.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace cli
