// ase-export: exports model files as ASE files laid out for the engine's
// static-mesh importer, through the same export core as the plug-in. It
// builds each model in memory, writes it to its output path and says in one
// line on stderr what went wrong, if anything.
//
// The options (Options.h) give the plan of jobs (JobPlan.h), which the job
// runner (JobRunner.h) runs, each file converted (Conversion.h) in a process
// of its own.
#include <map>
#include <string>
#include <vector>

#include "DepFile.h"
#include "JobPlan.h"
#include "JobRunner.h"
#include "KeptOutputs.h"
#include "Messages.h"
#include "Options.h"
#include "OwnConsole.h"
#include "RunReport.h"
#include "Watch.h"
#ifdef ASE_WITH_IMPORT
#include "TextureFiles.h"
#endif

int main(int argc, char** argv) {
  // On Windows a child the runner started converts the one job it was
  // handed, as the command planned it, with the run's claims and its report
  // entry.
  const int child = cli::RunChildJob(argc, argv);
  if (child >= 0) return child;
  cli::HoldOwnConsoleAtExit();
  std::vector<std::string> arguments = cli::CommandArguments(argc, argv);
  std::vector<char*> argumentPointers;
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);
  cli::Options options;
  const int parsed =
      cli::ParseArguments(static_cast<int>(arguments.size()), argumentPointers.data(), options);
  if (parsed >= 0) return parsed;
  cli::PrintOnlyErrors(options.quiet);
  std::vector<cli::Job> jobList;
  std::vector<std::string> planLines;
  const int planned = cli::PlanJobs(options, jobList, planLines);
  if (planned >= 0) return planned;
  // The last run's rules, read before this run replaces them: what --newer
  // compares with, and the rules kept for outputs not converted again.
  const std::map<std::string, std::vector<std::string>> previousRules =
      options.depFile.empty() ? std::map<std::string, std::vector<std::string>>()
                              : cli::ReadDepFile(options.depFile);
  cli::KeepOutputs(options, previousRules, jobList, planLines);
  // The plan's lines, printed once by the command's own process.
  for (const std::string& line : planLines) cli::Print(line);
#ifdef ASE_WITH_IMPORT
  std::string reason;
  // Every file the run reads or writes, claimed before it starts, so that no
  // texture a child writes lands on one of them.
  std::vector<std::string> paths;
  for (const cli::Job& job : jobList) {
    for (const std::string* path : {&job.input, &job.output, &job.png}) {
      if (!path->empty()) paths.push_back(*path);
    }
  }
  if (!options.report.empty() && options.report != "-") paths.push_back(options.report);
  if (!options.depFile.empty()) paths.push_back(options.depFile);
  cli::OutputClaims claims;
  if (!claims.Create(paths, reason)) {
    cli::Print(cli::Message("the run's list of files could not be made (" + reason + ")"));
    return 1;
  }
  for (cli::Job& job : jobList) job.claims = claims.handle();
#endif

  const unsigned jobs = options.jobs != 0 ? options.jobs : cli::ProcessorCount();
  std::vector<cli::JobEnd> ends;
  // The children's entries hand over what each read, too.
  const bool entries = !options.report.empty() || !options.depFile.empty() || options.watch;
  int status = cli::RunJobs(jobList, options.preview.options, jobs, &ends, entries);
  if (!options.report.empty()) {
    const int reported = cli::WriteRunReport(options.report, jobList, ends);
    if (status == 0) status = reported;
  }
  if (!options.depFile.empty()) {
    const int depended = cli::WriteDepFile(options.depFile, jobList, ends, previousRules);
    if (status == 0) status = depended;
  }
  // A run that a stop ended (on Windows, which returns 130) is not watched.
  if (options.watch && status != 130) {
    return cli::WatchJobs(jobList, ends, options.preview.options, options, previousRules);
  }
  return status;
}
