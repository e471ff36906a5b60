// The environment variable that makes the Windows program a child: the job's
// index and count and the values of the handles it inherits, as numbers.
#include <cstdint>
#include <cwchar>
#include <string>

#include "WindowsRunner.h"

namespace cli {

namespace {

const wchar_t kChildVariable[] = L"ASE_EXPORT_CHILD";

// The handle is written as a pointer-sized unsigned number in decimal, so a handle of 0x1A4
// becomes "420"; HandleOfValue turns the same number back into the handle.
std::wstring ValueText(HANDLE handle) {
  return std::to_wstring(reinterpret_cast<uintptr_t>(handle));
}

HANDLE HandleOfValue(unsigned long long value) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

}  // namespace

// The seven fields go out in the order in which TakeChildMode scans them, so a field added or
// moved here must change there too. Null removes the variable.
void SetChildMode(const ChildMode* mode) {
  if (mode == nullptr) {
    SetEnvironmentVariableW(kChildVariable, nullptr);
    return;
  }
  const std::wstring value = std::to_wstring(mode->index) + L" " + std::to_wstring(mode->count) +
                             L" " + ValueText(mode->phases) + L" " + ValueText(mode->job) + L" " +
                             ValueText(mode->handed) + L" " + ValueText(mode->parent) + L" " +
                             ValueText(mode->go);
  SetEnvironmentVariableW(kChildVariable, value.c_str());
}

bool TakeChildMode(ChildMode& mode) {
  wchar_t value[256];
  const DWORD n = GetEnvironmentVariableW(kChildVariable, value, 256);
  unsigned long long index = 0, count = 0, phases = 0, job = 0, handed = 0, parent = 0, go = 0;
  // Seven 64-bit numbers of at most 20 digits and six spaces come to 146 characters, so a full
  // value fits. A result of 0 means no value, and one of 256 or more means the buffer was too
  // small. An index of 3 with a count of 3 is refused, as is any index with a count of 0.
  if (n == 0 || n >= 256 ||
      std::swscanf(value, L"%llu %llu %llu %llu %llu %llu %llu", &index, &count, &phases, &job,
                   &handed, &parent, &go) != 7 ||
      index >= count) {
    return false;
  }
  // Removed once it is read, so that a process started from this one does not inherit it and take
  // itself for a child.
  SetEnvironmentVariableW(kChildVariable, nullptr);
  mode.index = static_cast<size_t>(index);
  mode.count = static_cast<size_t>(count);
  mode.phases = HandleOfValue(phases);
  mode.job = HandleOfValue(job);
  mode.handed = HandleOfValue(handed);
  mode.parent = HandleOfValue(parent);
  mode.go = HandleOfValue(go);
  return true;
}

}  // namespace cli
