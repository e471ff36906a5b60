// The outputs that -n and --newer keep: the jobs of the plan that are not
// converted though they could be.
#ifndef CLI_KEPT_OUTPUTS_H
#define CLI_KEPT_OUTPUTS_H

#include <map>
#include <string>
#include <vector>

#include "JobPlan.h"
#include "Options.h"

namespace cli {

// Marks the jobs whose outputs stay as they are, each with its note in
// `lines`: with -n, each whose ASE file exists; with --newer, each whose ASE
// file (and picture, when it draws one) exists and is not older than its
// input nor any file its last conversion read, as `previous` (the rules of
// the last run's --depfile, DepFile.h) lists them for its ASE file; without
// a rule, by the input alone. A job the plan refused stays refused.
void KeepOutputs(const Options& options,
                 const std::map<std::string, std::vector<std::string>>& previous,
                 std::vector<Job>& jobList, std::vector<std::string>& lines);

}  // namespace cli

#endif  // CLI_KEPT_OUTPUTS_H
