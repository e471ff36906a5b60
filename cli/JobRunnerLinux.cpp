#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildPhase.h"
#include "Conversion.h"
#include "DescriptorWrite.h"
#include "Files.h"
#include "JobRunner.h"
#include "Messages.h"
#include "OutputFile.h"
#include "ReportEntry.h"
#include "RunTally.h"
#include "Stopping.h"

namespace cli {

namespace {

// Why a child that a signal ended stopped, by what it was running.
std::string SignalReason(const Job& job, int signal, Phase phase, const EndNotes& notes) {
  return StopReason(phase, StopOf(signal, notes), strsignal(signal), job.importSeconds);
}

// What a child shares with the command's process: the code it runs, what
// it noted of its end, whether its ASE file is in place and the temporary
// file it writes.
struct SharedSlot {
  Phase phase;
  EndNotes notes;
  int committed;
  TemporarySlot temporary;
};

using Clock = std::chrono::steady_clock;

struct Running {
  size_t job;
  pid_t pid;
  int endFd;        // the read end of the child's pipe
  long long entry;  // its report entry, -1 for none
  std::string err;
  Clock::time_point start;
};

// One run's state.
struct Run {
  const std::vector<Job>& jobList;
  const PreviewOptions& previewOptions;
  std::vector<JobEnd>* ends;
  bool reports;
  bool batch;
  bool terminal;
  SharedSlot* shared;
  pid_t self;
  std::vector<Running> running;
  size_t next = 0;
  RunTally tally;
  int stop = 0;  // the signal that stops the run
  std::string stopReason;
};

void ShowProgress(const Run& run) {
  if (run.terminal) WriteAllTo(STDERR_FILENO, run.tally.Progress(run.jobList.size()));
}

// Waits for `child`, whose pipe has closed, and counts and prints it.
// `stopping`: the run is being stopped, and a child that the stop ended
// says nothing.
void Reap(Run& run, Running& child, bool stopping) {
  close(child.endFd);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::vector<JobEnd>* const ends = run.ends;
  if (child.entry >= 0) {
    if (ends != nullptr) {
      JobEnd& end = (*ends)[child.job];
      SplitEntry(ReadReportEntry(child.entry), end.report, end.filesRead);
    }
    CloseReportEntry(child.entry);
  }
  RunTally& tally = run.tally;
  SharedSlot& slot = run.shared[child.job];
  const Job& job = run.jobList[child.job];
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (ok || slot.committed != 0) ++tally.replaced;
  if (WIFSIGNALED(status)) {
    // The child's own clean-up cannot run on SIGKILL.
    RemoveNamedFile(&slot.temporary);
    if (stopping && WTERMSIG(status) == run.stop) {
      ++tally.failed;
      return;
    }
    // A lone child stopped in its import may leave its progress line
    // unfinished on the terminal.
    if (!run.batch && isatty(STDERR_FILENO) == 1) child.err += kClearLine;
    const EndNotes notes{slot.notes.outOfMemory, slot.notes.checkFailed};
    const std::string reason = SignalReason(job, WTERMSIG(status), slot.phase, notes);
    child.err += FileMessage(job.input, reason);
    if (ends != nullptr) (*ends)[child.job].reason = reason;
  }
  if (ends != nullptr) {
    (*ends)[child.job].written = ok;
    (*ends)[child.job].seconds = std::chrono::duration<double>(Clock::now() - child.start).count();
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) > 1 && tally.passedOn == 0) {
    tally.passedOn = WEXITSTATUS(status);
  }
  if (ok) {
    ++tally.written;
  } else {
    ++tally.failed;
  }
  if (run.terminal) WriteAllTo(STDERR_FILENO, kClearLine);
  WriteAllTo(STDERR_FILENO, child.err);
  ShowProgress(run);
}

// In the child forked for job `index`, whose pipe is `pipeFds` and report
// entry `entry`: converts the job and exits with its status.
[[noreturn]] void ConvertInChild(const Run& run, size_t index, const int pipeFds[2],
                                 long long entry) {
  SharedSlot& slot = run.shared[index];
  if (!PrepareChild(&slot.temporary, run.self)) _exit(1);
  for (const Running& other : run.running) {
    close(other.endFd);
    CloseReportEntry(other.entry);
  }
  close(pipeFds[0]);
  if (run.batch) dup2(pipeFds[1], STDERR_FILENO);
  // A lone child keeps the pipe's write end open until it ends.
  if (run.batch || fcntl(pipeFds[1], F_SETFD, 0) != 0) close(pipeFds[1]);
  // A reader that goes away is a failed write, not a signal.
  signal(SIGPIPE, SIG_IGN);
  ase::OutputFile::NameTemporaryFilesIn(slot.temporary.path, TemporarySlot::kCapacity);
  SetPhaseSlot(&slot.phase);
  SetEndNotesSlot(&slot.notes);
  SetCommitSlot(&slot.committed);
  Job job = run.jobList[index];
  job.reportEntry = entry;
  std::exit(Convert(job, run.previewOptions));
}

// Starts children until `jobs` run, the jobs run out or the run stops.
void StartChildren(Run& run, unsigned jobs) {
  const std::vector<Job>& jobList = run.jobList;
  while (run.stop == 0 && run.next < jobList.size() && run.running.size() < jobs) {
    const size_t next = run.next;
    if (run.tally.SettledByPlan(jobList[next],
                                run.ends != nullptr ? &(*run.ends)[next] : nullptr)) {
      ++run.next;
      ShowProgress(run);
      continue;
    }
    int pipeFds[2] = {-1, -1};
    std::fflush(nullptr);
    std::string reason;
    const long long entry = run.reports ? MakeReportEntry(reason) : -1;
    pid_t pid = -1;
    if ((!run.reports || entry >= 0) && (pipe2(pipeFds, O_CLOEXEC) != 0 || (pid = fork()) < 0)) {
      reason = std::strerror(errno);
    }
    if (pid == 0) ConvertInChild(run, next, pipeFds, entry);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (pid < 0) {
      // Out of processes or descriptors: try again once a child has
      // ended, or fail the file, for the command's want, when none runs.
      if (pipeFds[0] >= 0) close(pipeFds[0]);
      CloseReportEntry(entry);
      if (!run.running.empty()) break;
      Print(NotStartedLine(jobList[next].input, reason));
      if (run.ends != nullptr) (*run.ends)[next].reason = NotStartedReason(reason);
      ++run.tally.failed;
      ++run.next;
      continue;
    }
    run.running.push_back(Running{next, pid, pipeFds[0], entry, std::string(), Clock::now()});
    ++run.next;
  }
}

// Every child stops, whether the signal reached it or only the command;
// each removes its own temporary file, and the command any that a child
// could not.
void StopChildren(Run& run) {
  for (const Running& child : run.running) kill(child.pid, run.stop);
  for (Running& child : run.running) Reap(run, child, true);
  run.running.clear();
}

// Waits for a child's pipe to close, or for a stop signal, and gathers what
// the children wrote meanwhile; reaps the first child found ended.
void AwaitAnEnd(Run& run) {
  std::vector<pollfd> fds;
  for (const Running& child : run.running) fds.push_back(pollfd{child.endFd, POLLIN, 0});
  fds.push_back(pollfd{StopSignalDescriptor(), POLLIN, 0});
  if (poll(fds.data(), fds.size(), -1) < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    // The run cannot be watched: it stops as by SIGTERM, with its reason.
    run.stopReason =
        std::string("the conversions could not be watched (") + std::strerror(errno) + ")";
    run.stop = SIGTERM;
    return;
  }
  for (size_t i = 0; i < run.running.size(); ++i) {
    if (fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      run.running[i].err.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      Running child = run.running[i];
      run.running.erase(run.running.begin() + static_cast<long>(i));
      Reap(run, child, false);
      break;
    }
  }
}

// The closing lines and the exit status; a stop by a signal ends the
// command by it.
int Finish(Run& run) {
  if (run.terminal || (run.stop != 0 && isatty(STDERR_FILENO) == 1)) {
    WriteAllTo(STDERR_FILENO, kClearLine);
  }
  if (run.stop != 0) {
    if (run.stopReason.empty()) {
      run.stopReason = std::string("stopped by a signal (") + strsignal(run.stop) + ")";
    }
    Print(run.tally.StopLine(run.stopReason));
    std::fflush(stderr);
    // A stop by a signal ends by it; a run that could not be watched fails.
    if (CaughtStopSignal() != 0) EndBySignal(run.stop);
    return 1;
  }
  if (run.batch) Print(run.tally.Summary());
  return run.tally.ExitStatus();
}

}  // namespace

int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs,
            std::vector<JobEnd>* ends, bool reports) {
  if (ends != nullptr) ends->assign(jobList.size(), JobEnd());
  const bool batch = jobList.size() > 1;
  const bool terminal = batch && isatty(STDERR_FILENO) == 1;
  const size_t sharedSize = jobList.size() * sizeof(SharedSlot);
  void* sharedPage =
      mmap(nullptr, sharedSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (sharedPage == MAP_FAILED || !CatchStopSignals()) {
    Print(Message(std::strerror(errno)));
    return 1;
  }
  Run run{jobList,
          previewOptions,
          ends,
          reports,
          batch,
          terminal,
          static_cast<SharedSlot*>(sharedPage),
          getpid(),
          {},
          0,
          RunTally(),
          0,
          std::string()};
  ShowProgress(run);
  while ((run.next < jobList.size() && run.stop == 0) || !run.running.empty()) {
    if (run.stop == 0) run.stop = CaughtStopSignal();
    StartChildren(run, jobs);
    if (run.running.empty()) continue;
    if (run.stop != 0) {
      StopChildren(run);
      break;
    }
    AwaitAnEnd(run);
  }
  munmap(sharedPage, sharedSize);
  return Finish(run);
}

int RunChildJob(int, char**) { return -1; }

}  // namespace cli
