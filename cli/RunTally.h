// What both job runners count of a run, and the lines they print from it:
// the progress line, the closing summary and the line of a stopped run.
#ifndef CLI_RUN_TALLY_H
#define CLI_RUN_TALLY_H

#include <cstddef>
#include <string>

#include "JobPlan.h"
#include "JobRunner.h"

namespace cli {

struct RunTally {
  size_t written = 0;
  size_t failed = 0;
  size_t kept = 0;
  // The ASE targets replaced, by children that ended well or not (a child
  // that a stop ends after its file took its place has written it).
  size_t replaced = 0;
  int passedOn = 0;  // an exit status that is neither 0 nor 1 (a sanitizer's)

  // Counts a job the plan settled, which runs no child: refused (its reason
  // goes to `end`, when given) or its outputs kept (-n, --newer); the plan
  // printed its line. False for a job to convert.
  bool SettledByPlan(const Job& job, JobEnd* end);

  // The progress line of `total` jobs.
  std::string Progress(size_t total) const;

  // The line of a run stopped for `why`, with the files written before.
  std::string StopLine(const std::string& why) const;

  // The closing line of a batch.
  std::string Summary() const;

  // The run's exit status when no stop ended it.
  int ExitStatus() const;
};

}  // namespace cli

#endif  // CLI_RUN_TALLY_H
