// The job runner on Windows. Without fork, each job is converted by the
// program started again (CreateProcessW) in a child mode that an environment
// variable names: the child reads the parent's arguments, as the parent read
// them (wildcards expanded once, by the parent), from a shared mapping, plans
// the same jobs from them and converts its own one. Each child runs in a job
// object of its own, which bounds its memory and processor time while it
// imports (ImportBoundsWindows.cpp sets them) and ends it when the command
// ends; its error output comes through a pipe, read by a thread of its own;
// a shared mapping holds the phase each child marks. The error mode that
// keeps Windows' crash dialogs away is inherited, so a crashing child ends at
// once, with the NTSTATUS of its exception as its exit code, from which the
// crash is named. Ctrl-C, Ctrl-Break and closing the console end every
// child's job and the run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ChildPhase.h"
#include "Conversion.h"
#include "Counted.h"
#include "Files.h"
#include "JobRunner.h"
#include "Messages.h"
#include "OutputFile.h"
#include "WidePaths.h"
#include "WindowsChild.h"

namespace cli {

namespace {

const wchar_t kChildVariable[] = L"ASE_EXPORT_CHILD";

// The program's arguments, as CommandArguments read them, for the children.
std::vector<std::string> programArguments;

// What the parent told a child: its job, the run's files the command made
// for it, and the handles it inherited.
struct ChildMode {
  bool isChild = false;
  size_t index = 0;
  std::string claims;
  std::string reportEntry;
  HANDLE phases = nullptr;
  HANDLE job = nullptr;
} childMode;

// The running children's job objects, for the console's handler, which runs
// on a thread of its own.
std::mutex stopping;
std::vector<HANDLE> runningJobs;
bool stopRequested = false;
DWORD stopEvent = CTRL_C_EVENT;  // the event that stopped the run

bool IsStopEvent(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

// In the command's own process: no new child is started, and those running
// end themselves (each gets the same event), or are ended after a moment.
BOOL WINAPI StopRun(DWORD event) {
  if (!IsStopEvent(event)) return FALSE;
  std::lock_guard<std::mutex> lock(stopping);
  if (!stopRequested) stopEvent = event;
  stopRequested = true;
  return TRUE;
}

// The shared mapping of `jobs` jobs: each child's phase, then whether each
// child's ASE file has taken its target's place.
size_t SharedBytes(size_t jobs) { return jobs * (sizeof(Phase) + sizeof(int)); }

volatile int* CommitSlots(void* view, size_t jobs) {
  return reinterpret_cast<volatile int*>(static_cast<char*>(view) + jobs * sizeof(Phase));
}

// In a child: an exception that nothing handles ends the child at once, with
// the exception's code as its exit code, before any debugger or report is
// offered.
LONG WINAPI EndOnException(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

// In a child: the temporary file it writes goes, its target stays as it
// was, and the child ends at once, whatever its other thread is doing.
BOOL WINAPI StopChild(DWORD event) {
  if (!IsStopEvent(event)) return FALSE;
  ase::DiscardPendingTemporary();
  TerminateProcess(GetCurrentProcess(), kStoppedExitCode);
  return TRUE;
}

// How long the children have to end themselves after a stop.
constexpr DWORD kStopGraceMilliseconds = 3000;

// What an exit code that is not 0 or 1 says of how the child ended, and the
// name of its exception, when it is one.
Stop StopOfExitCode(DWORD code, std::string& name) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  struct Known {
    DWORD code;
    const char* name;
    Stop stop;
  };
  static const Known kKnown[] = {
      {0xC0000005, "access violation", Stop::kCrash},
      {0xC0000006, "in-page error", Stop::kCrash},
      {0xC000001D, "illegal instruction", Stop::kCrash},
      {0xC0000096, "privileged instruction", Stop::kCrash},
      {0xC000008C, "array bounds exceeded", Stop::kCrash},
      {0xC000008E, "floating-point division by zero", Stop::kCrash},
      {0xC0000090, "floating-point invalid operation", Stop::kCrash},
      {0xC0000094, "integer division by zero", Stop::kCrash},
      {0xC0000095, "integer overflow", Stop::kCrash},
      {0xC00000FD, "stack overflow", Stop::kCrash},
      {0xC0000374, "heap corruption", Stop::kCrash},
      {0xC0000409, "stack buffer overrun", Stop::kFailedCheck},
      {0x80000003, "breakpoint", Stop::kFailedCheck},
      {0xC0000017, "out of memory", Stop::kOther},
      {0xC000013A, "Ctrl-C", Stop::kOther},
  };
  if (code == kTimeLimitExitCode) {
    name = "processor time limit";
    return Stop::kTimeLimit;
  }
  if (code == kAbortExitCode) {
    name = "abort";
    return Stop::kFailedCheck;
  }
  for (const Known& known : kKnown) {
    if (known.code == code) {
      name = std::string(known.name) + ", " + hex;
      return known.stop;
    }
  }
  name = std::string("exception ") + hex;
  return Stop::kOther;
}

// Whether `code` is an NTSTATUS of an error or a warning rather than an
// exit status a program chose.
bool IsStatusCode(DWORD code) { return code >= 0x80000000u; }

void WriteAll(HANDLE to, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    if (!WriteFile(to, text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) ||
        n == 0) {
      return;
    }
    done += n;
  }
}

struct Running {
  size_t job;
  HANDLE process;
  HANDLE jobObject;
  HANDLE errRead;  // null for a lone job
  std::string err;
  std::thread reader;
  ULONGLONG startedAt = 0;  // GetTickCount64() when it was started
};

// A mapping that hands a child the program's arguments (their count, then
// each NUL-terminated) and then `job`'s claims file and report entry; null
// with the system's error set when it cannot be made.
HANDLE ArgumentMapping(const Job& job) {
  size_t bytes = sizeof(size_t) + job.claims.size() + 1 + job.reportEntry.size() + 1;
  for (const std::string& argument : programArguments) bytes += argument.size() + 1;
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                         static_cast<DWORD>(static_cast<unsigned long long>(bytes) >> 32),
                         static_cast<DWORD>(bytes & 0xFFFFFFFFu), nullptr);
  char* view = mapping != nullptr
                   ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))
                   : nullptr;
  if (view == nullptr) {
    if (mapping != nullptr) CloseHandle(mapping);
    return nullptr;
  }
  const size_t count = programArguments.size();
  std::memcpy(view, &count, sizeof count);
  char* at = view + sizeof count;
  for (const std::string& argument : programArguments) {
    std::memcpy(at, argument.c_str(), argument.size() + 1);
    at += argument.size() + 1;
  }
  for (const std::string* text : {&job.claims, &job.reportEntry}) {
    std::memcpy(at, text->c_str(), text->size() + 1);
    at += text->size() + 1;
  }
  UnmapViewOfFile(view);
  return mapping;
}

// Starts the child for job `index`. False, with the reason, when it cannot.
bool StartChild(size_t index, const Job& job, bool batch, HANDLE mapping, Running& child,
                std::string& reason) {
  child.job = index;
  child.process = nullptr;
  child.errRead = nullptr;
  child.jobObject = CreateJobObjectW(nullptr, nullptr);
  if (child.jobObject == nullptr) {
    reason = SystemMessage(GetLastError());
    return false;
  }
  // The child ends with its job object: when the command ends, however it
  // ends, no child goes on.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  SetInformationJobObject(child.jobObject, JobObjectExtendedLimitInformation, &limits,
                          sizeof limits);

  // Handles the child inherits: its stderr (the pipe's write end in a
  // batch), the standard handles and the mapping. Each is made inheritable
  // for this one CreateProcessW, so no child holds another's pipe open.
  HANDLE errWrite = nullptr;
  HANDLE inherited[6] = {};
  size_t inheritedCount = 0;
  auto inheritable = [&](HANDLE handle) -> HANDLE {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
      return nullptr;
    }
    inherited[inheritedCount++] = copy;
    return copy;
  };
  if (batch) {
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0)) {
      reason = SystemMessage(GetLastError());
      CloseHandle(child.jobObject);
      return false;
    }
    child.errRead = read;
    errWrite = write;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
  startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
  startup.hStdError = inheritable(batch ? errWrite : GetStdHandle(STD_ERROR_HANDLE));
  HANDLE childMapping = inheritable(mapping);
  HANDLE arguments = ArgumentMapping(job);
  HANDLE childArguments = arguments != nullptr ? inheritable(arguments) : nullptr;
  if (arguments != nullptr) CloseHandle(arguments);
  if (childMapping == nullptr || childArguments == nullptr) {
    reason = SystemMessage(GetLastError());
    for (size_t i = 0; i < inheritedCount; ++i) CloseHandle(inherited[i]);
    if (errWrite != nullptr) CloseHandle(errWrite);
    if (child.errRead != nullptr) CloseHandle(child.errRead);
    CloseHandle(child.jobObject);
    return false;
  }

  const std::wstring value = std::to_wstring(index) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(childMapping)) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(child.jobObject)) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(childArguments));
  SetEnvironmentVariableW(kChildVariable, value.c_str());
  PROCESS_INFORMATION started{};
  // The arguments go through the mapping: the command line names the
  // program alone, however many files there are.
  std::wstring program(32768, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), 32768));
  std::wstring commandLine = L"\"" + program + L"\"";
  const BOOL created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr,
                                      nullptr, &startup, &started);
  const DWORD error = GetLastError();
  SetEnvironmentVariableW(kChildVariable, nullptr);
  for (size_t i = 0; i < inheritedCount; ++i) CloseHandle(inherited[i]);
  if (errWrite != nullptr) CloseHandle(errWrite);
  if (!created) {
    reason = SystemMessage(error);
    if (child.errRead != nullptr) CloseHandle(child.errRead);
    CloseHandle(child.jobObject);
    return false;
  }
  AssignProcessToJobObject(child.jobObject, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  child.process = started.hProcess;
  child.startedAt = GetTickCount64();
  if (child.errRead != nullptr) {
    child.reader = std::thread([&child] {
      char buffer[4096];
      DWORD n = 0;
      while (ReadFile(child.errRead, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        child.err.append(buffer, n);
      }
    });
  }
  return true;
}

// The processor time the process has used, in seconds.
double ProcessorSeconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0.0;
  auto seconds = [](const FILETIME& time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
  wchar_t value[160];
  const DWORD n = GetEnvironmentVariableW(kChildVariable, value, 160);
  unsigned long long index = 0, phases = 0, job = 0, arguments = 0;
  if (n == 0 || n >= 160 ||
      std::swscanf(value, L"%llu %llu %llu %llu", &index, &phases, &job, &arguments) != 4) {
    programArguments = common::ProgramArguments(argc, argv);
    return programArguments;
  }
  // A child: its arguments are the parent's, NUL-terminated one after the
  // other in the mapping, their count first.
  SetEnvironmentVariableW(kChildVariable, nullptr);
  common::ProgramArguments(argc, argv);  // the standard streams in binary mode
  childMode.isChild = true;
  childMode.index = static_cast<size_t>(index);
  childMode.phases = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(phases));
  childMode.job = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(job));
  HANDLE mapping = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(arguments));
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  std::vector<std::string> received;
  if (view != nullptr) {
    size_t count = 0;
    std::memcpy(&count, view, sizeof count);
    const char* next = view + sizeof count;
    for (size_t i = 0; i < count; ++i) {
      received.emplace_back(next);
      next += received.back().size() + 1;
    }
    // Then this job's claims file and report entry.
    childMode.claims = next;
    next += childMode.claims.size() + 1;
    childMode.reportEntry = next;
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return received;
}

int RunChildJob(const std::vector<Job>& jobList, const PreviewOptions& previewOptions) {
  if (!childMode.isChild || childMode.index >= jobList.size()) return -1;
  const size_t index = childMode.index;
  void* view = MapViewOfFile(childMode.phases, FILE_MAP_WRITE, 0, 0, SharedBytes(jobList.size()));
  if (view != nullptr) {
    SetPhaseSlot(&static_cast<volatile Phase*>(view)[index]);
    SetCommitSlot(&CommitSlots(view, jobList.size())[index]);
  }
  SetChildJobObject(childMode.job);
  SetConsoleCtrlHandler(StopChild, TRUE);
  SetUnhandledExceptionFilter(EndOnException);
  Job job = jobList[index];
  job.claims = childMode.claims;
  job.reportEntry = childMode.reportEntry;
  const int status = Convert(job, previewOptions);
  std::fflush(nullptr);
  return status;
}

int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs,
            std::vector<JobEnd>* ends) {
  if (ends != nullptr) ends->assign(jobList.size(), JobEnd());
  (void)previewOptions;  // the child reads its own from the same arguments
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
  volatile Phase* phases = static_cast<volatile Phase*>(view);
  volatile int* committed = CommitSlots(view, jobList.size());
  SetConsoleCtrlHandler(StopRun, TRUE);

  std::vector<std::unique_ptr<Running>> running;
  size_t next = 0, written = 0, failed = 0;
  // The ASE targets replaced, by children that ended well or not (a child
  // that a stop ends after its file took its place has written it).
  size_t replaced = 0;
  int passedOn = 0;
  auto showProgress = [&] {
    if (!terminal) return;
    WriteAll(err, StatusLine(std::to_string(written + failed) + " of " +
                             std::to_string(jobList.size()) + " files done"));
  };
  showProgress();

  bool stopped = false;
  ULONGLONG stoppedAt = 0;
  while ((next < jobList.size() && !stopped) || !running.empty()) {
    while (next < jobList.size() && running.size() < jobs && !stopped) {
      if (!jobList[next].refused.empty()) {
        // Refused by the plan, which printed its line.
        if (ends != nullptr) (*ends)[next].reason = jobList[next].refused;
        ++failed;
        ++next;
        showProgress();
        continue;
      }
      std::fflush(nullptr);
      auto child = std::make_unique<Running>();
      std::string reason;
      std::unique_lock<std::mutex> lock(stopping);
      if (stopRequested) {
        stopped = true;
        break;
      }
      if (!StartChild(next, jobList[next], batch, mapping, *child, reason)) {
        lock.unlock();
        if (!running.empty()) break;
        Failure(jobList[next].input, reason);
        if (ends != nullptr) (*ends)[next].reason = reason;
        ++failed;
        ++next;
        continue;
      }
      runningJobs.push_back(child->jobObject);
      lock.unlock();
      running.push_back(std::move(child));
      ++next;
    }
    if (running.empty()) continue;

    // Waits a moment for a child to end, then looks at each.
    std::vector<HANDLE> processes;
    for (size_t i = 0; i < running.size() && i < MAXIMUM_WAIT_OBJECTS; ++i) {
      processes.push_back(running[i]->process);
    }
    WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE, 100);
    {
      std::lock_guard<std::mutex> lock(stopping);
      if (stopRequested && !stopped) {
        stopped = true;
        stoppedAt = GetTickCount64();
      }
    }
    if (stopped && GetTickCount64() - stoppedAt > kStopGraceMilliseconds) {
      for (const auto& child : running) TerminateJobObject(child->jobObject, kStoppedExitCode);
    }
    for (size_t i = 0; i < running.size();) {
      Running& child = *running[i];
      const Job& job = jobList[child.job];
      if (WaitForSingleObject(child.process, 0) != WAIT_OBJECT_0) {
        ++i;
        continue;
      }
      DWORD code = 1;
      GetExitCodeProcess(child.process, &code);
      // Past its import's time, by the job's limit or the watch above.
      if (code != 0 && code != 1 && code != kStoppedExitCode && code != kMemoryLimitExitCode &&
          phases[child.job] != kOwnCode && job.importSeconds > 0 &&
          ProcessorSeconds(child.process) >= static_cast<double>(job.importSeconds)) {
        code = kTimeLimitExitCode;
      }
      if (child.reader.joinable()) child.reader.join();
      if (child.errRead != nullptr) CloseHandle(child.errRead);
      {
        std::lock_guard<std::mutex> lock(stopping);
        runningJobs.erase(std::find(runningJobs.begin(), runningJobs.end(), child.jobObject));
      }
      CloseHandle(child.jobObject);
      CloseHandle(child.process);
      std::string reason;  // the words of a line printed for it here
      if (code == 0 || committed[child.job] != 0) ++replaced;
      if (code == kStoppedExitCode) {
        // Ended with the run: says nothing and counts for nothing.
      } else if (code == kMemoryLimitExitCode) {
        reason = "out of memory";
        child.err += FileMessage(job.input, reason);
        ++failed;
      } else if (code > 1 &&
                 (code == kTimeLimitExitCode || code == kAbortExitCode || IsStatusCode(code))) {
        std::string name;
        const Stop stop = StopOfExitCode(code, name);
        if (!batch && GetConsoleMode(err, &consoleMode) != 0) child.err += kClearLine;
        reason = StopReason(phases[child.job], stop, name, job.importSeconds);
        child.err += FileMessage(job.input, reason);
        ++failed;
      } else if (code == 0) {
        ++written;
      } else {
        if (code > 1 && passedOn == 0) passedOn = static_cast<int>(code);
        ++failed;
      }
      if (ends != nullptr) {
        (*ends)[child.job].written = code == 0;
        (*ends)[child.job].reason = reason;
        (*ends)[child.job].seconds =
            static_cast<double>(GetTickCount64() - child.startedAt) / 1000.0;
      }
      if (terminal) WriteAll(err, kClearLine);
      WriteAll(err, child.err);
      showProgress();
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  if (terminal) WriteAll(err, kClearLine);
  if (stopped) {
    const char* by = stopEvent == CTRL_BREAK_EVENT   ? "stopped by Ctrl-Break"
                     : stopEvent == CTRL_CLOSE_EVENT ? "stopped as the console closed"
                                                     : "stopped by Ctrl-C";
    Print(Message(std::string(by) + "; " + common::Counted(replaced, "file", "files") +
                  " written before the stop"));
    // As a shell reports a command that SIGINT stopped.
    return 130;
  }
  if (batch) {
    Print(Message(common::Counted(written, "file", "files") + " written, " +
                  std::to_string(failed) + " failed"));
  }
  if (passedOn != 0) return passedOn;
  return failed == 0 ? 0 : 1;
}

unsigned ProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace cli
