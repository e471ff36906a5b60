// The job runner on Windows. Without fork, each job is converted by the
// program started again (CreateProcessW) in a child mode that an environment
// variable names: the child is handed its job as the command planned it
// (JobTransfer.h), in a mapping it inherits, and converts it without reading
// the command line or looking at the disk again. Each child runs in a job
// object of its own, which bounds its memory and processor time while it
// imports (ImportBoundsWindows.cpp sets them) and ends it when the command
// ends; the child waits to start its work until it is in that job, and ends
// instead should the command die first, so no moment leaves a child behind.
// Its error output comes through a pipe, read by a thread of its own; a
// shared mapping holds the phase each child marks. The error mode that keeps
// Windows' crash dialogs away is inherited, so a crashing child ends at
// once, with the NTSTATUS of its exception as its exit code, from which the
// crash is named. Ctrl-C, Ctrl-Break and closing the console end every
// child's job and the run. This file is the run loop; its pieces are in the
// files WindowsRunner.h names.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ChildPhase.h"
#include "ConsoleText.h"
#include "JobRunner.h"
#include "Messages.h"
#include "ReportEntry.h"
#include "RunTally.h"
#include "WindowsChild.h"
#include "WindowsRunner.h"

namespace cli {

namespace {

// One run's state.
struct Run {
  const std::vector<Job>& jobList;
  const PreviewOptions& previewOptions;
  std::vector<JobEnd>* ends;
  bool reports;
  bool batch;
  bool terminal;
  HANDLE err;
  HANDLE mapping;
  volatile Phase* phases;
  volatile int* committed;
  std::vector<std::unique_ptr<Running>> running;
  size_t next = 0;
  RunTally tally;
  bool stopped = false;
  ULONGLONG stoppedAt = 0;
};

void ShowProgress(const Run& run) {
  if (run.terminal) WriteText(run.err, run.tally.Progress(run.jobList.size()));
}

// Starts children until `jobs` run, the jobs run out or the run stops.
void StartChildren(Run& run, unsigned jobs) {
  const std::vector<Job>& jobList = run.jobList;
  while (run.next < jobList.size() && run.running.size() < jobs && !run.stopped) {
    const size_t next = run.next;
    if (run.tally.SettledByPlan(jobList[next],
                                run.ends != nullptr ? &(*run.ends)[next] : nullptr)) {
      ++run.next;
      ShowProgress(run);
      continue;
    }
    std::fflush(nullptr);
    auto child = std::make_unique<Running>();
    std::string reason;
    if (RunStopRequested()) {
      run.stopped = true;
      break;
    }
    if (!StartChild(next, jobList.size(), jobList[next], run.previewOptions, run.batch, run.reports,
                    run.mapping, *child, reason)) {
      // Out of processes or handles: try again once a child has ended, or
      // fail the file, for the command's want, when none runs.
      if (!run.running.empty()) break;
      Print(NotStartedLine(jobList[next].input, reason));
      if (run.ends != nullptr) (*run.ends)[next].reason = NotStartedReason(reason);
      ++run.tally.failed;
      ++run.next;
      continue;
    }
    run.running.push_back(std::move(child));
    ++run.next;
  }
}

// Waits a moment for a child to end; on a stop, ends the children that
// have not ended themselves in their time.
void AwaitAnEnd(Run& run) {
  std::vector<HANDLE> processes;
  for (size_t i = 0; i < run.running.size() && i < MAXIMUM_WAIT_OBJECTS; ++i) {
    processes.push_back(run.running[i]->process);
  }
  WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE, 100);
  if (RunStopRequested() && !run.stopped) {
    run.stopped = true;
    run.stoppedAt = GetTickCount64();
  }
  if (run.stopped && GetTickCount64() - run.stoppedAt > kStopGraceMilliseconds) {
    for (const auto& child : run.running) TerminateJobObject(child->jobObject, kStoppedExitCode);
  }
}

// The exit code of `child`, which has ended; past its import's time, by the
// job's limit or the watch of ImportBoundsWindows.cpp, when it ended so.
DWORD ExitCodeOf(const Run& run, const Running& child) {
  const Job& job = run.jobList[child.job];
  DWORD code = 1;
  GetExitCodeProcess(child.process, &code);
  if (code != 0 && code != 1 && code != kStoppedExitCode && code != kMemoryLimitExitCode &&
      run.phases[child.job] != kOwnCode && job.importSeconds > 0 &&
      ProcessorSeconds(child.process) >= static_cast<double>(job.importSeconds)) {
    code = kTimeLimitExitCode;
  }
  return code;
}

// Gathers what `child`, which has ended, left, closes its handles, and
// counts and prints it.
void Reap(Run& run, Running& child) {
  const Job& job = run.jobList[child.job];
  DWORD code = ExitCodeOf(run, child);
  if (child.reader.joinable()) child.reader.join();
  if (child.errRead != nullptr) CloseHandle(child.errRead);
  if (child.entry >= 0) {
    if (run.ends != nullptr) {
      JobEnd& end = (*run.ends)[child.job];
      SplitEntry(ReadReportEntry(child.entry), end.report, end.filesRead);
    }
    CloseReportEntry(child.entry);
  }
  CloseHandle(child.jobObject);
  CloseHandle(child.process);
  RunTally& tally = run.tally;
  std::string reason;  // the words of a line printed for it here
  if (code == 0 || run.committed[child.job] != 0) ++tally.replaced;
  if (code == kStoppedExitCode) {
    // Ended with the run: says nothing and counts for nothing.
  } else if (code == kMemoryLimitExitCode) {
    reason = "out of memory";
    child.err += FileMessage(job.input, reason);
    ++tally.failed;
  } else if (code > 1 &&
             (code == kTimeLimitExitCode || code == kAbortExitCode || IsStatusCode(code))) {
    std::string name;
    const Stop stop = StopOfExitCode(code, name);
    DWORD consoleMode = 0;
    if (!run.batch && GetConsoleMode(run.err, &consoleMode) != 0) child.err += kClearLine;
    reason = StopReason(run.phases[child.job], stop, name, job.importSeconds);
    child.err += FileMessage(job.input, reason);
    ++tally.failed;
  } else if (code == 0) {
    ++tally.written;
  } else {
    if (code > 1 && tally.passedOn == 0) tally.passedOn = static_cast<int>(code);
    ++tally.failed;
  }
  if (run.ends != nullptr) {
    JobEnd& end = (*run.ends)[child.job];
    end.written = code == 0;
    end.reason = reason;
    end.seconds = static_cast<double>(GetTickCount64() - child.startedAt) / 1000.0;
  }
  if (run.terminal) WriteText(run.err, kClearLine);
  WriteText(run.err, child.err);
  ShowProgress(run);
}

// Reaps every child that has ended.
void ReapEnded(Run& run) {
  for (size_t i = 0; i < run.running.size();) {
    if (WaitForSingleObject(run.running[i]->process, 0) != WAIT_OBJECT_0) {
      ++i;
      continue;
    }
    Reap(run, *run.running[i]);
    run.running.erase(run.running.begin() + static_cast<long>(i));
  }
}

// The closing lines and the exit status.
int Finish(const Run& run) {
  if (run.terminal) WriteText(run.err, kClearLine);
  if (run.stopped) {
    Print(run.tally.StopLine(RunStopWords()));
    // As a shell reports a command that SIGINT stopped.
    return 130;
  }
  if (run.batch) Print(run.tally.Summary());
  return run.tally.ExitStatus();
}

}  // namespace

int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs,
            std::vector<JobEnd>* ends, bool reports) {
  if (ends != nullptr) ends->assign(jobList.size(), JobEnd());
  const bool batch = jobList.size() > 1;
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD consoleMode = 0;
  const bool terminal = batch && GetConsoleMode(err, &consoleMode) != 0;
  // Crash dialogs off, for this process and, inherited, for its children.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(SharedBytes(jobList.size())), nullptr);
  void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
  if (view == nullptr) {
    Print(Message(SystemMessage(GetLastError())));
    return 1;
  }
  CatchRunStops();
  Run run{jobList,
          previewOptions,
          ends,
          reports,
          batch,
          terminal,
          err,
          mapping,
          static_cast<volatile Phase*>(view),
          CommitSlots(view, jobList.size()),
          {},
          0,
          RunTally(),
          false,
          0};
  ShowProgress(run);
  while ((run.next < jobList.size() && !run.stopped) || !run.running.empty()) {
    StartChildren(run, jobs);
    if (run.running.empty()) continue;
    AwaitAnEnd(run);
    ReapEnded(run);
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return Finish(run);
}

}  // namespace cli
