/*
 * Goes through the planned jobs and writes a note into those whose outputs can stay; the jobs
 * remain in the list. A job passed over by continue is left unmarked.
 */
#include "KeptOutputs.h"

#include <algorithm>

#include "FileTimes.h"
#include "Messages.h"
#include "Paths.h"

namespace cli {

void KeepOutputs(const Options& options,
                 const std::map<std::string, std::vector<std::string>>& previous,
                 std::vector<Job>& jobList, std::vector<std::string>& lines) {
  if (!options.noClobber && !options.newer) return;
  for (Job& job : jobList) {
    if (!job.refused.empty() || !IsRegularTarget(job.output)) continue;
    long long outputTime = 0;
    if (!ModifiedTime(job.output, outputTime)) continue;
    if (options.noClobber) {
      job.kept = "kept: " + job.output + " exists (--no-clobber)";
    } else {
      long long pngTime = 0;
      if (!job.png.empty()) {
        // A missing picture means converting again. Otherwise the older output counts: with the
        // ASE file at 100, the picture at 90 and an input at 95, the job is converted.
        if (!ModifiedTime(job.png, pngTime)) continue;
        outputTime = std::min(outputTime, pngTime);
      }
      const auto rule = previous.find(job.output);
      // A rule's list replaces the input rather than adding to it. Equal times count as up to
      // date.
      std::vector<std::string> read{job.input};
      if (rule != previous.end() && !rule->second.empty()) read = rule->second;
      bool older = false;
      for (const std::string& path : read) {
        long long readTime = 0;
        // A file read last time and gone since changes what is read now.
        older |= !ModifiedTime(path, readTime) || readTime > outputTime;
      }
      if (older) continue;
      job.kept = "not converted: " + job.output + " is newer than what it is made of (--newer)";
    }
    lines.push_back(FileNote(job.input, job.kept));
  }
}

}  // namespace cli
