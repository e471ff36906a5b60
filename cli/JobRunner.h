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
// JobRunnerPosix.cpp holds the POSIX implementation (fork, pipes, poll).
#ifndef CLI_JOB_RUNNER_H
#define CLI_JOB_RUNNER_H

#include <string>
#include <vector>

#include "JobPlan.h"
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
// How each job ended, in plan order, goes to `ends` when given.
struct JobEnd {
  bool written = false;  // its child exited with 0
  // Why it failed when its child left no line of its own: the words of the
  // line printed for it (a signal that stopped it, a process not started).
  std::string reason;
  double seconds = 0.0;  // wall time from its start to its end
};
int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs,
            std::vector<JobEnd>* ends = nullptr);

// The number of processors this process may run on; at least 1.
unsigned ProcessorCount();

}  // namespace cli

#endif  // CLI_JOB_RUNNER_H
