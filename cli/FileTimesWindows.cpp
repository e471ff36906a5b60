/*
 * Asks for a file's attributes by its path, with no handle to open or close, and joins the two
 * 32-bit halves of the write time; on failure `nanoseconds` stays untouched.
 */
#include <windows.h>

#include "FileTimes.h"
#include "WidePaths.h"

namespace cli {

bool ModifiedTime(const std::string& path, long long& nanoseconds) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(common::SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    return false;
  }
  // In 100-nanosecond steps since 1601.
  const unsigned long long ticks =
      (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime;
  nanoseconds = static_cast<long long>(ticks) * 100;
  return true;
}

}  // namespace cli
