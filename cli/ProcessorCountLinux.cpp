// The processors the command may run on, on Linux: its CPU affinity, else
// the processors online.
#include <sched.h>
#include <unistd.h>

#include "JobRunner.h"

namespace cli {

unsigned ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace cli
