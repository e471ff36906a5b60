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
    job.readRoots = options.readRoots;
    jobList.push_back(job);
  }
  if (!several) return -1;

  // Every clash, each on a line of its own, before the one pointer to the
  // help. An input given again is one clash, not also one for each file its
  // second conversion would write.
  std::vector<std::string> clashes;
  std::map<std::string, size_t> given;  // each input by its spelling
  std::vector<bool> again(jobList.size(), false);
  for (size_t j = 0; j < jobList.size(); ++j) {
    if (!given.emplace(FileKey(jobList[j].input), j).second) {
      clashes.push_back(jobList[j].input + " is given twice");
      again[j] = true;
    }
  }
  // Every file a job reads or writes, by the file itself, with the job that
  // writes it (or reads it, for an input).
  struct Use {
    size_t job;
    bool writes;
  };
  std::map<std::string, Use> files;
  for (size_t j = 0; j < jobList.size(); ++j) {
    files.emplace(InputKey(jobList[j].input), Use{j, false});
  }
  for (size_t j = 0; j < jobList.size(); ++j) {
    for (const std::string* written : {&jobList[j].output, &jobList[j].png}) {
      if (written->empty() || again[j]) continue;
      std::string through;  // the file a link leads to, when it is one
      const std::string key = WrittenKey(*written, through);
      if (key.empty()) continue;
      const auto found = files.emplace(key, Use{j, true});
      if (found.second) continue;
      const std::string shown = *written + (through.empty() ? "" : " (a link to " + through + ")");
      const Job& other = jobList[found.first->second.job];
      if (found.first->second.writes) {
        clashes.push_back(other.input + " and " + jobList[j].input + " would both write " + shown);
      } else if (found.first->second.job != j) {
        clashes.push_back(jobList[j].input + " would write " + shown + ", which is an input");
      }
    }
  }
  if (clashes.empty()) return -1;
  for (size_t i = 0; i + 1 < clashes.size(); ++i) Print(Message(clashes[i]));
  return UsageError(clashes.back());
}

}  // namespace cli
