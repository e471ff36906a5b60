// The job runner: the jobs run `jobs` at a time, each converted in a child
// process of its own, from reading to the picture, while the command's own
// process only starts the children and watches them end. The child does the
// whole conversion rather than handing the model back: nothing has to be
// passed between the two but the exit status, each child prints its own
// lines exactly as a single process did, and many children export in
// parallel. Whatever stops a child (the import library's abort() or crash,
// the time limit, a signal from outside) is told from how it ended and the
// phase it marked (ChildPhase.h). A stop signal to the command stops the
// whole run (Stopping.h).
//
// JobRunnerLinux.cpp holds the Linux implementation (fork, pipes, poll),
// JobRunnerWindows.cpp the Windows one (the program started again as a
// child, job objects, pipes read by threads), its pieces in the files that
// WindowsRunner.h names; what both count and print is RunTally's.
#ifndef CLI_JOB_RUNNER_H
#define CLI_JOB_RUNNER_H

#include <string>
#include <vector>

#include "JobPlan.h"
#include "Messages.h"
#include "Options.h"

namespace cli {

// Runs the jobs, `jobs` at a time, each in a child. A lone job prints
// straight to stderr (so its import can show a progress line there); with
// several, each child's lines are gathered and printed together when it
// ends, under a progress line on a terminal and above a closing summary.
// Each child holds the write end of a pipe (its stderr in a batch) whose
// end tells the command that the child has ended. SIGINT, SIGTERM or SIGHUP
// stop the run: the children are stopped with the same signal, their
// temporary files go, and after one line counting the files written the
// command ends by that signal. Returns the exit status.
//
// How each job ended, in plan order, goes to `ends` when given; with
// `reports`, each child is handed an entry for its file's report
// (ReportEntry.h), whose text comes back in its JobEnd.
//
// A child that cannot be started (no process, pipe or entry to be had) is the
// command's failure, not its file's: the line says so with the system's
// reason (NotStartedReason), the file is counted as failed, and the run goes
// on with the next once a running child has ended.
struct JobEnd {
  bool written = false;  // its child exited with 0
  // Why it failed when its child left no line of its own: the words of the
  // line printed for it (a signal that stopped it, a process not started).
  std::string reason;
  double seconds = 0.0;  // wall time from its start to its end
  std::string report;    // what its child left for the run's report, "" for nothing
  // The files its conversion read, the input first, as its child left them
  // in its entry (empty when it left none).
  std::vector<std::string> filesRead;
};
int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs,
            std::vector<JobEnd>* ends = nullptr, bool reports = false);

// The words said of a job whose process could not be started, for `reason`
// (the system's words): in its report, and in the command's line for it.
inline std::string NotStartedReason(const std::string& reason) {
  return "ase-export could not start the process to convert it (" + reason + ")";
}
inline std::string NotStartedLine(const std::string& input, const std::string& reason) {
  return Message("could not start the process to convert " + input + " (" + reason + ")");
}

// The program's arguments in UTF-8, from main's `argc` and `argv`. On
// Windows they are read from the wide command line, with wildcards expanded
// (common/Files.h), and "/?", how Windows programs are asked for their help,
// read as --help.
std::vector<std::string> CommandArguments(int argc, char** argv);

// When this process is a child that the runner started to convert one job
// (on Windows, where the program is started again for each job and handed
// the job as the command planned it), converts that job and returns its
// exit status; otherwise -1, before anything else is done. Always -1 on
// POSIX, whose children are forked.
int RunChildJob(int argc, char** argv);

// The number of processors this process may run on; at least 1.
unsigned ProcessorCount();

}  // namespace cli

#endif  // CLI_JOB_RUNNER_H
