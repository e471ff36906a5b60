// The run's report for --report, gathered from what each child left and how
// each job ended, and written through the same replace-on-success file as
// the ASE files.
#ifndef CLI_RUN_REPORT_H
#define CLI_RUN_REPORT_H

#include <string>
#include <vector>

#include "JobPlan.h"
#include "JobRunner.h"

namespace cli {

// A folder of its own in the system's temporary directory, where each child
// leaves its file's report; removed with what it holds when this goes.
class ReportEntries {
 public:
  ReportEntries() = default;
  ~ReportEntries();
  ReportEntries(const ReportEntries&) = delete;
  ReportEntries& operator=(const ReportEntries&) = delete;

  // Makes the folder and gives each job its entry's path there. False, with
  // `reason`, when it cannot be made.
  bool Create(std::vector<Job>& jobList, std::string& reason);

 private:
  std::string folder_;
  std::vector<std::string> entries_;
  int owner_ = -1;
};

// Writes the report of the run of `jobList`, which ended as `ends` says,
// to `path` ("-": standard output). Returns 0, or 1 after the line saying
// why it could not be written.
int WriteRunReport(const std::string& path, const std::vector<Job>& jobList,
                   const std::vector<JobEnd>& ends);

}  // namespace cli

#endif  // CLI_RUN_REPORT_H
