// The scratch directory's name on Windows: the process's id.
#include <windows.h>

#include "Files.h"

namespace bench {

unsigned long ScratchDirectory::ProcessId() { return GetCurrentProcessId(); }

}  // namespace bench
