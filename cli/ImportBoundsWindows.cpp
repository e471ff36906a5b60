// The import's bounds in a child on Windows: the child's job object
// (WindowsChild.h) limits the memory the process may commit and its
// processor time while the import runs, and gives the limits back after it.
// Past the memory limit an allocation fails, as with the address space
// capped on POSIX. A watch thread of the child's own ends it past either
// limit, with the exit code that names which (not every system that runs
// Windows programs enforces a job's limits: Wine does not).
// abort() ends the child at once with the C library's code for it, without a
// message or a dialog.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Files.h"
#include "ImportBounds.h"
#include "WidePaths.h"
#include "WindowsChild.h"

namespace cli {

namespace {

void* childJob = nullptr;

void EndOnAbort(int) { TerminateProcess(GetCurrentProcess(), kAbortExitCode); }

void SetLimits(SIZE_T memory, LONGLONG seconds) {
  if (childJob == nullptr) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (memory != 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = memory;
  }
  if (seconds != 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
    limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = seconds * 10000000;
  }
  SetInformationJobObject(static_cast<HANDLE>(childJob), JobObjectExtendedLimitInformation, &limits,
                          sizeof limits);
}

// The memory this process has committed, in bytes (under Wine: what it has
// used of it, the most that Wine tells).
SIZE_T CommittedBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}

}  // namespace

void SetChildJobObject(void* job) { childJob = job; }

double ProcessorSeconds(void* process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(static_cast<HANDLE>(process), &created, &exited, &kernel, &user)) {
    return 0.0;
  }
  auto seconds = [](const FILETIME& time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

std::string SystemMessage(unsigned long code) {
  wchar_t text[256] = L"";
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, 256, nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
  if (n == 0) return "Windows error " + std::to_string(code);
  return common::Narrow(std::wstring(text, n));
}

struct ImportBounds::Before {
  void (*abortHandler)(int) = SIG_DFL;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread watch;
};

ImportBounds::ImportBounds(const std::string& input, unsigned long seconds)
    : before_(std::make_unique<Before>()) {
  unsigned long long size = 0;
  SIZE_T memory = 0;
  if (common::KindOf(input, size) == common::FileKind::kRegular) {
    memory = (SIZE_T{2} << 30) + SIZE_T{256} * static_cast<SIZE_T>(size);
  }
  SetLimits(memory, static_cast<LONGLONG>(seconds));
  before_->abortHandler = std::signal(SIGABRT, EndOnAbort);
  Before& state = *before_;
  const double limit = static_cast<double>(seconds);
  state.watch = std::thread([&state, limit, memory] {
    std::unique_lock<std::mutex> lock(state.mutex);
    while (!state.done.wait_for(lock, std::chrono::milliseconds(50),
                                [&state] { return state.finished; })) {
      if (ProcessorSeconds(GetCurrentProcess()) >= limit)
        TerminateProcess(GetCurrentProcess(), kTimeLimitExitCode);
      if (memory != 0 && CommittedBytes() > memory) {
        TerminateProcess(GetCurrentProcess(), kMemoryLimitExitCode);
      }
    }
  });
}

ImportBounds::~ImportBounds() {
  {
    std::lock_guard<std::mutex> lock(before_->mutex);
    before_->finished = true;
  }
  before_->done.notify_one();
  before_->watch.join();
  std::signal(SIGABRT, before_->abortHandler);
  SetLimits(0, 0);
}

}  // namespace cli
