/*
 * Holds the counts of one run and words the lines and exit status from them. Each job must be
 * counted once, under written, failed or kept, for Progress to reach its total.
 */
#include "RunTally.h"

#include "Counted.h"
#include "Messages.h"

namespace cli {

bool RunTally::SettledByPlan(const Job& job, JobEnd* end) {
  // Tested before kept, so a job with both counts as failed only.
  if (!job.refused.empty()) {
    if (end != nullptr) end->reason = job.refused;
    ++failed;
    return true;
  }
  if (!job.kept.empty()) {
    ++kept;
    return true;
  }
  return false;
}

std::string RunTally::Progress(size_t total) const {
  return StatusLine(std::to_string(written + failed + kept) + " of " + std::to_string(total) +
                    " files done");
}

std::string RunTally::StopLine(const std::string& why) const {
  return Message(why + "; " + common::Counted(replaced, "file", "files") +
                 " written before the stop");
}

std::string RunTally::Summary() const {
  return RunNote(common::Counted(written, "file", "files") + " written, " + std::to_string(failed) +
                 " failed" + (kept != 0 ? ", " + std::to_string(kept) + " kept" : ""));
}

int RunTally::ExitStatus() const {
  // A passed-on status comes first, even when failed is 0. Kept files do not make the run fail.
  if (passedOn != 0) return passedOn;
  return failed == 0 ? 0 : 1;
}

}  // namespace cli
