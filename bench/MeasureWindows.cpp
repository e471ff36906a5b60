// The clocks on Windows: the performance counter and the process's times.
#include <windows.h>

#include "Measure.h"

namespace bench {

Sample ReadClocks() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& t) {  // in units of 100 ns
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) *
           1e-7;
  };
  return Sample{static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart),
                seconds(kernel) + seconds(user), seconds(kernel)};
}

}  // namespace bench
