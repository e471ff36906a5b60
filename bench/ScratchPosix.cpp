// The scratch directory's name on POSIX: the process's id.
#include <unistd.h>

#include "Files.h"

namespace bench {

unsigned long ScratchDirectory::ProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace bench
