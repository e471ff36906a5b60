#include "JobPlan.h"

#include <sys/stat.h>

#include <map>

#include "Messages.h"
#include "Paths.h"

namespace cli {

unsigned long ImportSeconds(const std::string& input, unsigned long seconds) {
  if (seconds != 0) return seconds;
  struct stat status;
  if (stat(input.c_str(), &status) != 0 || status.st_size < 0) return 60;
  return 60 + 10 * (static_cast<unsigned long>(status.st_size) >> 20);
}

int PlanJobs(const Options& options, std::vector<Job>& jobList) {
  const bool several = options.inputs.size() > 1;
  const std::string& png = options.preview.pngPath;
  const bool outputIsDirectory = !options.output.empty() && IsDirectory(options.output);
  const bool pngIsDirectory = !png.empty() && IsDirectory(png);
  if (several && !options.output.empty() && !outputIsDirectory) {
    return UsageError("with several inputs, -o must name an existing directory: " + options.output);
  }
  if (several && !png.empty() && !pngIsDirectory) {
    return UsageError("with several inputs, --preview must name an existing directory: " + png);
  }
  for (const std::string& input : options.inputs) {
    Job job;
    job.input = input;
    job.output = OutputPathOf(input, options.output, outputIsDirectory);
    job.png = PreviewPathOf(input, png, pngIsDirectory);
    job.importSeconds = ImportSeconds(input, options.importSeconds);
    job.collision = options.collision;
    job.up = options.up;
    jobList.push_back(job);
  }
  if (!several) return -1;

  // Every file a job reads or writes, by one spelling, with the job that
  // writes it (or reads it, for an input).
  struct Use {
    size_t job;
    bool writes;
  };
  std::map<std::string, Use> files;
  for (size_t j = 0; j < jobList.size(); ++j) {
    if (!files.emplace(FileKey(jobList[j].input), Use{j, false}).second) {
      return UsageError(jobList[j].input + " is given twice");
    }
  }
  for (size_t j = 0; j < jobList.size(); ++j) {
    for (const std::string* written : {&jobList[j].output, &jobList[j].png}) {
      if (written->empty()) continue;
      const auto found = files.emplace(FileKey(*written), Use{j, true});
      if (found.second) continue;
      const Job& other = jobList[found.first->second.job];
      if (found.first->second.writes) {
        return UsageError(other.input + " and " + jobList[j].input + " would both write " +
                          *written);
      }
      if (found.first->second.job != j) {
        return UsageError(jobList[j].input + " would write " + *written + ", which is an input");
      }
    }
  }
  return -1;
}

}  // namespace cli
