#include "Measure.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <time.h>
#endif

namespace bench {

#ifdef _WIN32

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

#else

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

#endif

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Sample Contestant::Medians() const {
  std::vector<double> wall, cpu, system;
  for (const Sample& s : samples) {
    wall.push_back(s.wall);
    cpu.push_back(s.cpu);
    system.push_back(s.system);
  }
  return Sample{Median(wall), Median(cpu), Median(system)};
}

bool RunInterleaved(std::vector<Contestant>& contestants,
                    const std::function<void(const Contestant&, const Sample&)>& progress) {
  int rounds = 0;
  for (const Contestant& c : contestants) rounds = std::max(rounds, c.repetitions);
  const size_t n = contestants.size();
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < n; ++k) {
      Contestant& c = contestants[(k + static_cast<size_t>(round)) % n];
      if (static_cast<int>(c.samples.size()) >= c.repetitions) continue;
      Sample sample;
      if (!c.run(sample)) return false;
      c.samples.push_back(sample);
      progress(c, sample);
    }
  }
  return true;
}

}  // namespace bench
