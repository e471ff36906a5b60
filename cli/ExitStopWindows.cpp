// How a Windows child's exit code is read: the command's own codes, and the
// NTSTATUS of the exception that ended it, named.
#include <cstdio>
#include <string>

#include "WindowsChild.h"
#include "WindowsRunner.h"

namespace cli {

// Sets `name` on every path. The command's own codes are tried first, then the table, then a
// fallback: 0xC0000005 gives "access violation, 0xC0000005" and kCrash, while 0xC0000026 is not
// listed and gives "exception 0xC0000026" and kOther.
Stop StopOfExitCode(DWORD code, std::string& name) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  struct Known {
    DWORD code;
    const char* name;
    Stop stop;
  };
  // Faults count as crashes; a stack buffer overrun or a breakpoint counts as a failed check,
  // since code raises these to stop itself.
  static const Known kKnown[] = {
      {0xC0000005, "access violation", Stop::kCrash},
      {0xC0000006, "in-page error", Stop::kCrash},
      {0xC000001D, "illegal instruction", Stop::kCrash},
      {0xC0000096, "privileged instruction", Stop::kCrash},
      {0xC000008C, "array bounds exceeded", Stop::kCrash},
      {0xC000008E, "floating-point division by zero", Stop::kCrash},
      {0xC0000090, "floating-point invalid operation", Stop::kCrash},
      {0xC0000094, "integer division by zero", Stop::kCrash},
      {0xC0000095, "integer overflow", Stop::kCrash},
      {0xC00000FD, "stack overflow", Stop::kCrash},
      {0xC0000374, "heap corruption", Stop::kCrash},
      {0xC0000409, "stack buffer overrun", Stop::kFailedCheck},
      {0x80000003, "breakpoint", Stop::kFailedCheck},
      {0xC0000017, "out of memory", Stop::kOther},
      {0xC000013A, "Ctrl-C", Stop::kOther},
  };
  if (code == kTimeLimitExitCode) {
    name = "processor time limit";
    return Stop::kTimeLimit;
  }
  if (code == kAbortExitCode) {
    name = "abort";
    return Stop::kFailedCheck;
  }
  for (const Known& known : kKnown) {
    if (known.code == code) {
      name = std::string(known.name) + ", " + hex;
      return known.stop;
    }
  }
  name = std::string("exception ") + hex;
  return Stop::kOther;
}

// NTSTATUS values of warning or error severity have the top bit set: 0x80000003 passes, an exit
// code of 1 does not.
bool IsStatusCode(DWORD code) { return code >= 0x80000000u; }

}  // namespace cli
