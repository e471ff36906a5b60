// Timing of the benchmark's pieces on either platform: wall time and the
// processor time (user plus system) of this process, repetitions of all
// pieces interleaved, medians.
#ifndef BENCH_MEASURE_H
#define BENCH_MEASURE_H

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Seconds.
struct Sample {
  double wall = 0.0;
  double cpu = 0.0;     // user and system
  double system = 0.0;  // the system's part of it: writing the file, mostly
};

// The wall clock (monotonic) and this process's processor time so far.
Sample ReadClocks();

// Times one call of `run`.
template <typename Run>
Sample Measure(Run&& run) {
  const Sample before = ReadClocks();
  run();
  const Sample after = ReadClocks();
  return Sample{after.wall - before.wall, after.cpu - before.cpu, after.system - before.system};
}

double Median(std::vector<double> values);

// One timed piece of the benchmark. `run` makes one repetition, its untimed
// preparation and checks included, and gives the time of the timed part;
// false when it failed.
struct Contestant {
  std::string name;
  int repetitions = 1;
  std::function<bool(Sample&)> run;
  std::vector<Sample> samples;

  Sample Medians() const;
};

// Runs the repetitions of all contestants interleaved: in each round, every
// contestant with repetitions left runs once, in an order rotated by one
// each round, so that a slow spell of the machine falls on all of them
// alike. `progress` is told of each sample. False at the first failure.
bool RunInterleaved(std::vector<Contestant>& contestants,
                    const std::function<void(const Contestant&, const Sample&)>& progress);

}  // namespace bench

#endif  // BENCH_MEASURE_H
