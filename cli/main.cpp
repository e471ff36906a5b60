// ase-export: exports model files as ASE files laid out for the engine's
// static-mesh importer, through the same export core as the plug-in. It
// builds each model in memory, writes it to its output path and says in one
// line on stderr what went wrong, if anything.
//
// The options (Options.h) give the plan of jobs (JobPlan.h), which the job
// runner (JobRunner.h) runs, each file converted (Conversion.h) in a process
// of its own.
#include <vector>

#include "JobPlan.h"
#include "JobRunner.h"
#include "Options.h"

int main(int argc, char** argv) {
  cli::Options options;
  const int parsed = cli::ParseArguments(argc, argv, options);
  if (parsed >= 0) return parsed;
  std::vector<cli::Job> jobList;
  const int planned = cli::PlanJobs(options, jobList);
  if (planned >= 0) return planned;
  const unsigned jobs = options.jobs != 0 ? options.jobs : cli::ProcessorCount();
  return cli::RunJobs(jobList, options.preview.options, jobs);
}
