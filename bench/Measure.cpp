// What timing does alike on every platform: medians and the interleaved
// rounds; the clocks are one file per platform (MeasurePosix.cpp,
// MeasureWindows.cpp).
#include "Measure.h"

#include <algorithm>

namespace bench {

// Collects repeated timings in rotating rounds and reduces them to medians. RunInterleaved appends
// to each contestant's samples, and Medians reads them afterwards, each clock by itself, so the
// three values it returns may come from different repetitions. An even count averages the two
// middle values: 1, 2, 4, 9 gives 3.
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
      // With three contestants, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0.
      Contestant& c = contestants[(k + static_cast<size_t>(round)) % n];
      // Samples already held count towards the repetitions.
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
