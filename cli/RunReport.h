// The run's report for --report, gathered from what each child left (in
// JobEnd::report) and how each job ended, and written through the same replace-on-success file as
// the ASE files.
#ifndef CLI_RUN_REPORT_H
#define CLI_RUN_REPORT_H

#include <string>
#include <vector>

#include "JobRunner.h"

namespace cli {

// Writes the report of the run of `jobList`, which ended as `ends` says,
// to `path` ("-": standard output). Returns 0, or 1 after the line saying
// why it could not be written.
int WriteRunReport(const std::string& path, const std::vector<Job>& jobList,
                   const std::vector<JobEnd>& ends);

}  // namespace cli

#endif  // CLI_RUN_REPORT_H
