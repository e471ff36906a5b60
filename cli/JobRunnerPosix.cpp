#include <fcntl.h>
#include <poll.h>
#include <sched.h>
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

#include "ChildPhase.h"
#include "Conversion.h"
#include "Counted.h"
#include "DescriptorWrite.h"
#include "Files.h"
#include "JobRunner.h"
#include "Messages.h"
#include "OutputFile.h"
#include "ReportEntry.h"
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

}  // namespace

int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs,
            std::vector<JobEnd>* ends, bool reports) {
  using Clock = std::chrono::steady_clock;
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
  SharedSlot* shared = static_cast<SharedSlot*>(sharedPage);
  const pid_t self = getpid();

  struct Running {
    size_t job;
    pid_t pid;
    int endFd;        // the read end of the child's pipe
    long long entry;  // its report entry, -1 for none
    std::string err;
    Clock::time_point start;
  };
  std::vector<Running> running;
  size_t next = 0, written = 0, failed = 0, kept = 0;
  // The ASE targets replaced, by children that ended well or not (a child
  // that a stop ends after its file took its place has written it).
  size_t replaced = 0;
  int passedOn = 0;  // an exit status that is neither 0 nor 1 (a sanitizer's)
  int stop = 0;      // the signal that stops the run
  std::string stopReason;
  auto showProgress = [&] {
    if (!terminal) return;
    WriteAllTo(STDERR_FILENO, StatusLine(std::to_string(written + failed + kept) + " of " +
                                         std::to_string(jobList.size()) + " files done"));
  };
  // Waits for `child`, whose pipe has closed, and counts and prints it.
  // `stopping`: the run is being stopped, and a child that the stop ended
  // says nothing.
  auto reap = [&](Running& child, bool stopping) {
    close(child.endFd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (child.entry >= 0) {
      if (ends != nullptr) {
        JobEnd& end = (*ends)[child.job];
        SplitEntry(ReadReportEntry(child.entry), end.report, end.filesRead);
      }
      CloseReportEntry(child.entry);
    }
    SharedSlot& slot = shared[child.job];
    const Job& job = jobList[child.job];
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ok || slot.committed != 0) ++replaced;
    if (WIFSIGNALED(status)) {
      // The child's own clean-up cannot run on SIGKILL.
      RemoveNamedFile(&slot.temporary);
      if (stopping && WTERMSIG(status) == stop) {
        ++failed;
        return;
      }
      // A lone child stopped in its import may leave its progress line
      // unfinished on the terminal.
      if (!batch && isatty(STDERR_FILENO) == 1) child.err += kClearLine;
      const EndNotes notes{slot.notes.outOfMemory, slot.notes.checkFailed};
      const std::string reason = SignalReason(job, WTERMSIG(status), slot.phase, notes);
      child.err += FileMessage(job.input, reason);
      if (ends != nullptr) (*ends)[child.job].reason = reason;
    }
    if (ends != nullptr) {
      (*ends)[child.job].written = ok;
      (*ends)[child.job].seconds =
          std::chrono::duration<double>(Clock::now() - child.start).count();
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) > 1 && passedOn == 0) {
      passedOn = WEXITSTATUS(status);
    }
    if (ok) {
      ++written;
    } else {
      ++failed;
    }
    if (terminal) WriteAllTo(STDERR_FILENO, kClearLine);
    WriteAllTo(STDERR_FILENO, child.err);
    showProgress();
  };
  showProgress();

  while ((next < jobList.size() && stop == 0) || !running.empty()) {
    if (stop == 0) stop = CaughtStopSignal();
    while (stop == 0 && next < jobList.size() && running.size() < jobs) {
      if (!jobList[next].refused.empty()) {
        // Refused by the plan, which printed its line.
        if (ends != nullptr) (*ends)[next].reason = jobList[next].refused;
        ++failed;
        ++next;
        showProgress();
        continue;
      }
      if (!jobList[next].kept.empty()) {
        // Its outputs are kept (-n, --newer); the plan printed its note.
        ++kept;
        ++next;
        showProgress();
        continue;
      }
      int pipeFds[2] = {-1, -1};
      std::fflush(nullptr);
      std::string reason;
      const long long entry = reports ? MakeReportEntry(reason) : -1;
      pid_t pid = -1;
      if ((!reports || entry >= 0) && (pipe2(pipeFds, O_CLOEXEC) != 0 || (pid = fork()) < 0)) {
        reason = std::strerror(errno);
      }
      if (pid == 0) {
        if (!PrepareChild(&shared[next].temporary, self)) _exit(1);
        for (const Running& other : running) {
          close(other.endFd);
          CloseReportEntry(other.entry);
        }
        close(pipeFds[0]);
        if (batch) dup2(pipeFds[1], STDERR_FILENO);
        // A lone child keeps the pipe's write end open until it ends.
        if (batch || fcntl(pipeFds[1], F_SETFD, 0) != 0) close(pipeFds[1]);
        // A reader that goes away is a failed write, not a signal.
        signal(SIGPIPE, SIG_IGN);
        ase::OutputFile::NameTemporaryFilesIn(shared[next].temporary.path,
                                              TemporarySlot::kCapacity);
        SetPhaseSlot(&shared[next].phase);
        SetEndNotesSlot(&shared[next].notes);
        SetCommitSlot(&shared[next].committed);
        Job job = jobList[next];
        job.reportEntry = entry;
        std::exit(Convert(job, previewOptions));
      }
      if (pipeFds[1] >= 0) close(pipeFds[1]);
      if (pid < 0) {
        // Out of processes or descriptors: try again once a child has
        // ended, or fail the file, for the command's want, when none runs.
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        CloseReportEntry(entry);
        if (!running.empty()) break;
        Print(NotStartedLine(jobList[next].input, reason));
        if (ends != nullptr) (*ends)[next].reason = NotStartedReason(reason);
        ++failed;
        ++next;
        continue;
      }
      running.push_back(Running{next, pid, pipeFds[0], entry, std::string(), Clock::now()});
      ++next;
    }
    if (running.empty()) continue;

    if (stop != 0) {
      // Every child stops, whether the signal reached it or only the
      // command; each removes its own temporary file, and the command any
      // that a child could not.
      for (const Running& child : running) kill(child.pid, stop);
      for (Running& child : running) reap(child, true);
      running.clear();
      break;
    }

    // Waits for a child's pipe to close, or for a stop signal.
    std::vector<pollfd> fds;
    for (const Running& child : running) fds.push_back(pollfd{child.endFd, POLLIN, 0});
    fds.push_back(pollfd{StopSignalDescriptor(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // The run cannot be watched: it stops as by SIGTERM, with its reason.
      stopReason =
          std::string("the conversions could not be watched (") + std::strerror(errno) + ")";
      stop = SIGTERM;
      continue;
    }
    for (size_t i = 0; i < running.size(); ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        running[i].err.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        Running child = running[i];
        running.erase(running.begin() + static_cast<long>(i));
        reap(child, false);
        break;
      }
    }
  }
  munmap(sharedPage, sharedSize);

  if (terminal || (stop != 0 && isatty(STDERR_FILENO) == 1)) WriteAllTo(STDERR_FILENO, kClearLine);
  if (stop != 0) {
    if (stopReason.empty())
      stopReason = std::string("stopped by a signal (") + strsignal(stop) + ")";
    Print(Message(stopReason + "; " + common::Counted(replaced, "file", "files") +
                  " written before the stop"));
    std::fflush(stderr);
    // A stop by a signal ends by it; a run that could not be watched fails.
    if (CaughtStopSignal() != 0) EndBySignal(stop);
    return 1;
  }
  if (batch) {
    Print(RunNote(common::Counted(written, "file", "files") + " written, " +
                  std::to_string(failed) + " failed" +
                  (kept != 0 ? ", " + std::to_string(kept) + " kept" : "")));
  }
  if (passedOn != 0) return passedOn;
  return failed == 0 ? 0 : 1;
}

std::vector<std::string> CommandArguments(int argc, char** argv) {
  return common::ProgramArguments(argc, argv);
}

int RunChildJob(int, char**) { return -1; }

unsigned ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace cli
