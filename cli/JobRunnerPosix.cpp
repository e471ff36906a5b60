#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ChildPhase.h"
#include "Conversion.h"
#include "Counted.h"
#include "JobRunner.h"
#include "Messages.h"

namespace cli {

namespace {

// The line for a child that a signal ended, by what it was running.
std::string SignalLine(const Job& job, int signal, Phase phase) {
  Stop stop = Stop::kOther;
  if (signal == SIGXCPU) {
    stop = Stop::kTimeLimit;
  } else if (signal == SIGABRT) {
    stop = Stop::kFailedCheck;
  } else if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL) {
    stop = Stop::kCrash;
  }
  return FileMessage(job.input, StopReason(phase, stop, strsignal(signal), job.importSeconds));
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs) {
  const bool batch = jobList.size() > 1;
  const bool terminal = batch && isatty(STDERR_FILENO) == 1;
  void* shared = mmap(nullptr, jobList.size() * sizeof(Phase), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    Print(Message(std::strerror(errno)));
    return 1;
  }
  volatile Phase* phases = static_cast<volatile Phase*>(shared);

  struct Running {
    size_t job;
    pid_t pid;
    int errFd;  // -1 for a lone job
    std::string err;
  };
  std::vector<Running> running;
  size_t next = 0, written = 0, failed = 0;
  int passedOn = 0;  // an exit status that is neither 0 nor 1 (a sanitizer's)
  auto showProgress = [&] {
    if (!terminal) return;
    WriteAll(STDERR_FILENO, StatusLine(std::to_string(written + failed) + " of " +
                                       std::to_string(jobList.size()) + " files done"));
  };
  showProgress();

  while (next < jobList.size() || !running.empty()) {
    while (next < jobList.size() && running.size() < jobs) {
      int pipeFds[2] = {-1, -1};
      std::fflush(nullptr);
      const pid_t pid = batch && pipe(pipeFds) != 0 ? -1 : fork();
      if (pid == 0) {
        for (const Running& other : running) {
          if (other.errFd >= 0) close(other.errFd);
        }
        if (batch) {
          dup2(pipeFds[1], STDERR_FILENO);
          close(pipeFds[0]);
          close(pipeFds[1]);
        }
        SetPhaseSlot(&phases[next]);
        std::exit(Convert(jobList[next], previewOptions));
      }
      if (pipeFds[1] >= 0) close(pipeFds[1]);
      if (pid < 0) {
        // Out of processes or descriptors: try again once a child has
        // ended, or fail the file when none runs.
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        if (!running.empty()) break;
        Failure(jobList[next].input, std::strerror(errno));
        ++failed;
        ++next;
        continue;
      }
      running.push_back(Running{next, pid, batch ? pipeFds[0] : -1, std::string()});
      ++next;
    }
    if (running.empty()) continue;

    // Waits for a child to end: its pipe closes when it does.
    size_t ended = 0;
    if (batch) {
      std::vector<pollfd> fds;
      for (const Running& child : running) fds.push_back(pollfd{child.errFd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      bool found = false;
      for (size_t i = 0; i < fds.size() && !found; ++i) {
        if (fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          running[i].err.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          ended = i;
          found = true;
        }
      }
      if (!found) continue;
      close(running[ended].errFd);
    }

    Running child = running[ended];
    running.erase(running.begin() + static_cast<long>(ended));
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const Job& job = jobList[child.job];
    if (WIFSIGNALED(status)) {
      // A lone child stopped in its import may leave its progress line
      // unfinished on the terminal.
      if (!batch && isatty(STDERR_FILENO) == 1) child.err += kClearLine;
      child.err += SignalLine(job, WTERMSIG(status), phases[child.job]);
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) > 1 && passedOn == 0) {
      passedOn = WEXITSTATUS(status);
    }
    if (ok) {
      ++written;
    } else {
      ++failed;
    }
    if (terminal) WriteAll(STDERR_FILENO, kClearLine);
    WriteAll(STDERR_FILENO, child.err);
    showProgress();
  }
  munmap(shared, jobList.size() * sizeof(Phase));

  if (terminal) WriteAll(STDERR_FILENO, kClearLine);
  if (batch) {
    Print(Message(common::Counted(written, "file", "files") + " written, " +
                  std::to_string(failed) + " failed"));
  }
  if (passedOn != 0) return passedOn;
  return failed == 0 ? 0 : 1;
}

unsigned ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace cli
