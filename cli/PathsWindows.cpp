// The keys of inputs and written files on Windows: a file that exists is
// known by its volume and file index, however it is spelled or linked, and
// a target is always a file (common/Files.h).
#include <windows.h>

#include <string>
#include <vector>

#include "Files.h"
#include "Paths.h"
#include "WidePaths.h"

namespace cli {

std::string InputKey(const std::string& path) { return common::FileKey(path); }

std::string WrittenKey(const std::string& path, std::string& through) {
  through.clear();
  return common::FileKey(path);
}

bool NamesStandardOutput(const std::string& path) {
  if (path == "-") return true;
  // A console or a pipe has no path; a file standard output is redirected
  // into is known by its own, compared as common::FileKey knows files.
  const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standardOutput == nullptr || standardOutput == INVALID_HANDLE_VALUE ||
      GetFileType(standardOutput) != FILE_TYPE_DISK) {
    return false;
  }
  std::vector<wchar_t> name(32768);
  const DWORD length =
      GetFinalPathNameByHandleW(standardOutput, name.data(), static_cast<DWORD>(name.size()), 0);
  if (length == 0 || length >= name.size()) return false;
  return common::FileKey(common::Narrow(std::wstring(name.data(), length))) ==
         common::FileKey(path);
}

bool IsRegularTarget(const std::string& path) { return path != "-"; }

}  // namespace cli
