// The clocks on POSIX: the monotonic clock and the process's resource usage.
#include <sys/resource.h>
#include <time.h>

#include "Measure.h"

namespace bench {

Sample ReadClocks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return Sample{static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9,
                seconds(usage.ru_utime) + seconds(usage.ru_stime), seconds(usage.ru_stime)};
}

}  // namespace bench
