// The keys of inputs and written files on Windows: a file that exists is
// known by its volume and file index, however it is spelled or linked, and
// a target is always a file (common/Files.h).
#include <windows.h>

#include <cstdio>

#include "Files.h"
#include "Paths.h"

namespace cli {

std::string InputKey(const std::string& path) { return common::FileKey(path); }

std::string WrittenKey(const std::string& path, std::string& through) {
  through.clear();
  return common::FileKey(path);
}

bool NamesStandardOutput(const std::string& path) {
  if (path == "-") return true;
  // A console or a pipe has no index; a file standard output is redirected
  // into has, and is known by it as common::FileKey knows it.
  BY_HANDLE_FILE_INFORMATION information{};
  const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standardOutput == nullptr || standardOutput == INVALID_HANDLE_VALUE ||
      GetFileInformationByHandle(standardOutput, &information) == 0) {
    return false;
  }
  char identity[64];
  std::snprintf(identity, sizeof identity, "file %08lx:%08lx%08lx",
                static_cast<unsigned long>(information.dwVolumeSerialNumber),
                static_cast<unsigned long>(information.nFileIndexHigh),
                static_cast<unsigned long>(information.nFileIndexLow));
  return common::FileKey(path) == identity;
}

bool IsRegularTarget(const std::string& path) { return path != "-"; }

}  // namespace cli
