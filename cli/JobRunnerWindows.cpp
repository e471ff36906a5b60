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
#include <vector>

#include "ChildPhase.h"
#include "ConsoleText.h"
#include "Conversion.h"
#include "Counted.h"
#include "Files.h"
#include "JobRunner.h"
#include "JobTransfer.h"
#include "Messages.h"
#include "OutputFile.h"
#include "ReportEntry.h"
#include "StopRemovals.h"
#include "WidePaths.h"
#include "WindowsChild.h"

namespace cli {

namespace {

const wchar_t kChildVariable[] = L"ASE_EXPORT_CHILD";

// What the parent told a child: the handles it inherited, whose values the
// environment variable gives.
struct ChildMode {
  size_t index = 0;
  HANDLE phases = nullptr;
  HANDLE job = nullptr;     // its job object, as the parent holds it
  HANDLE handed = nullptr;  // the mapping of its job (JobTransfer.h)
  HANDLE parent = nullptr;  // the command's process
  HANDLE go = nullptr;      // set once the child is in its job object
};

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
  AwaitHeldStops();
  ase::DiscardPendingTemporary();
  const StopRemoval* const last = LastStopRemoval();
  for (const StopRemoval* file = FirstStopRemoval(); file != nullptr && file != last;
       file = file->next) {
    common::RemoveFile(file->path);
  }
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

void WriteAll(HANDLE to, const std::string& text) { WriteText(to, text); }

struct Running {
  size_t job;
  HANDLE process;
  HANDLE jobObject;
  HANDLE errRead;        // null for a lone job
  long long entry = -1;  // its report entry, -1 for none
  std::string err;
  std::thread reader;
  ULONGLONG startedAt = 0;  // GetTickCount64() when it was started
};

// A mapping that holds `bytes`, their size first; null with the system's
// error set when it cannot be made.
HANDLE MappingOf(const std::string& bytes) {
  const unsigned long long total = sizeof(unsigned long long) + bytes.size();
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(total >> 32),
                                      static_cast<DWORD>(total & 0xFFFFFFFFu), nullptr);
  char* view = mapping != nullptr
                   ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))
                   : nullptr;
  if (view == nullptr) {
    if (mapping != nullptr) CloseHandle(mapping);
    return nullptr;
  }
  const unsigned long long size = bytes.size();
  std::memcpy(view, &size, sizeof size);
  std::memcpy(view + sizeof size, bytes.data(), bytes.size());
  UnmapViewOfFile(view);
  return mapping;
}

long long ValueOf(HANDLE handle) {
  return static_cast<long long>(reinterpret_cast<intptr_t>(handle));
}

HANDLE HandleOf(long long value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

// Starts the child for job `index`, handed `job` and `previewOptions`
// (`reports`: with a report entry of its own). False, with the reason, when it cannot.
bool StartChild(size_t index, size_t count, const Job& job, const PreviewOptions& previewOptions,
                bool batch, bool reports, HANDLE phases, Running& child, std::string& reason) {
  child.job = index;
  child.process = nullptr;
  child.errRead = nullptr;
  child.entry = -1;
  // Everything made for the child, closed on every way out but the one
  // that keeps it; `inherited` holds the copies the child inherits.
  std::vector<HANDLE> inherited;
  HANDLE errWrite = nullptr, go = nullptr, handed = nullptr;
  auto fail = [&](const std::string& why) {
    reason = why;
    for (HANDLE handle : inherited) CloseHandle(handle);
    for (HANDLE handle : {errWrite, go, handed, child.errRead}) {
      if (handle != nullptr) CloseHandle(handle);
    }
    child.errRead = nullptr;
    CloseReportEntry(child.entry);
    child.entry = -1;
    if (child.jobObject != nullptr) CloseHandle(child.jobObject);
    child.jobObject = nullptr;
    return false;
  };
  child.jobObject = CreateJobObjectW(nullptr, nullptr);
  if (child.jobObject == nullptr) return fail(SystemMessage(GetLastError()));
  // The child ends with its job object: when the command ends, however it
  // ends, no child goes on.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (!SetInformationJobObject(child.jobObject, JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return fail(SystemMessage(GetLastError()));
  }

  // Handles the child inherits: its stderr (the pipe's write end in a
  // batch), the standard handles, the mappings, the run's claims, its report
  // entry, the command's process and the event that lets it start. Each is
  // made inheritable for this one CreateProcessW, so no child holds
  // another's open.
  bool copied = true;
  auto inheritable = [&](HANDLE handle) -> HANDLE {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
      copied = false;
      return nullptr;
    }
    inherited.push_back(copy);
    return copy;
  };
  if (batch) {
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0)) return fail(SystemMessage(GetLastError()));
    child.errRead = read;
    errWrite = write;
  }
  if (reports) {
    child.entry = MakeReportEntry(reason);
    if (child.entry < 0) return fail(reason);
  }
  go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (go == nullptr) return fail(SystemMessage(GetLastError()));
  STARTUPINFOEXW extended{};
  STARTUPINFOW& startup = extended.StartupInfo;
  startup.cb = sizeof extended;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
  startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
  copied = true;  // a standard handle the command lacks is none for the child too
  startup.hStdError = inheritable(batch ? errWrite : GetStdHandle(STD_ERROR_HANDLE));
  HANDLE childPhases = inheritable(phases);
  // (The process's own pseudo-handle is INVALID_HANDLE_VALUE's value.)
  HANDLE childParent = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &childParent,
                      SYNCHRONIZE, TRUE, 0)) {
    inherited.push_back(childParent);
  } else {
    copied = false;
  }
  HANDLE childGo = inheritable(go);
  Job handedJob = job;
  handedJob.claims = ClaimsHandle();
  if (job.claims.file >= 0) {
    handedJob.claims.file = ValueOf(inheritable(HandleOf(job.claims.file)));
    handedJob.claims.lock = ValueOf(inheritable(HandleOf(job.claims.lock)));
  }
  if (child.entry >= 0) handedJob.reportEntry = ValueOf(inheritable(HandleOf(child.entry)));
  if (!copied) return fail(SystemMessage(GetLastError()));
  handed = MappingOf(PackJob(handedJob, previewOptions));
  HANDLE childHanded = handed != nullptr ? inheritable(handed) : nullptr;
  if (childHanded == nullptr) return fail(SystemMessage(GetLastError()));

  // The child is made inside its job object where the system can (through
  // the job list attribute, from Windows 10 on), so that no moment of
  // its start lies outside it.
  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> list(listSize);
  extended.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  if (listSize == 0 ||
      !InitializeProcThreadAttributeList(extended.lpAttributeList, 1, 0, &listSize)) {
    extended.lpAttributeList = nullptr;
  } else if (!UpdateProcThreadAttribute(extended.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST,
                                        &child.jobObject, sizeof child.jobObject, nullptr,
                                        nullptr)) {
    DeleteProcThreadAttributeList(extended.lpAttributeList);
    extended.lpAttributeList = nullptr;
  }

  const std::wstring value = std::to_wstring(index) + L" " + std::to_wstring(count) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(childPhases)) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(child.jobObject)) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(childHanded)) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(childParent)) + L" " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(childGo));
  SetEnvironmentVariableW(kChildVariable, value.c_str());
  PROCESS_INFORMATION started{};
  // The job goes through the mapping: the command line names the program
  // alone, however many files there are.
  std::wstring program(32768, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), 32768));
  std::wstring commandLine = L"\"" + program + L"\"";
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT |
                      (extended.lpAttributeList != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const BOOL created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      flags, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  SetEnvironmentVariableW(kChildVariable, nullptr);
  if (extended.lpAttributeList != nullptr) DeleteProcThreadAttributeList(extended.lpAttributeList);
  if (!created) return fail(SystemMessage(error));
  CloseHandle(started.hThread);
  // Elsewhere it is put in its job now. The child waits for `go` before
  // anything else, and ends should the command die before it is set.
  BOOL inJob = FALSE;
  if ((!IsProcessInJob(started.hProcess, child.jobObject, &inJob) || !inJob) &&
      !AssignProcessToJobObject(child.jobObject, started.hProcess)) {
    const DWORD assignError = GetLastError();
    TerminateProcess(started.hProcess, kStoppedExitCode);
    WaitForSingleObject(started.hProcess, INFINITE);
    CloseHandle(started.hProcess);
    return fail(SystemMessage(assignError));
  }
  SetEvent(go);
  for (HANDLE handle : inherited) CloseHandle(handle);
  for (HANDLE handle : {errWrite, go, handed}) {
    if (handle != nullptr) CloseHandle(handle);
  }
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
  std::vector<std::string> arguments = common::ProgramArguments(argc, argv);
  // "/?" asks a Windows program for its help; no file is named so ('?' is
  // no character of a Windows file name).
  for (std::string& argument : arguments) {
    if (argument == "/?") argument = "--help";
  }
  return arguments;
}

int RunChildJob(int argc, char** argv) {
  wchar_t value[256];
  const DWORD n = GetEnvironmentVariableW(kChildVariable, value, 256);
  unsigned long long index = 0, count = 0, phases = 0, job = 0, handed = 0, parent = 0, go = 0;
  if (n == 0 || n >= 256 ||
      std::swscanf(value, L"%llu %llu %llu %llu %llu %llu %llu", &index, &count, &phases, &job,
                   &handed, &parent, &go) != 7 ||
      index >= count) {
    return -1;
  }
  SetEnvironmentVariableW(kChildVariable, nullptr);
  common::ProgramArguments(argc, argv);  // the standard streams in binary mode
  ChildMode mode;
  mode.index = static_cast<size_t>(index);
  mode.phases = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(phases));
  mode.job = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(job));
  mode.handed = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handed));
  mode.parent = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(parent));
  mode.go = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(go));
  // Nothing is done before the child is in its job object: a command that
  // dies first leaves no child going on.
  HANDLE waited[2] = {mode.go, mode.parent};
  if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
    return static_cast<int>(kStoppedExitCode);
  }
  CloseHandle(mode.go);
  CloseHandle(mode.parent);

  Job handedJob;
  PreviewOptions previewOptions;
  bool unpacked = false;
  const char* view = static_cast<const char*>(MapViewOfFile(mode.handed, FILE_MAP_READ, 0, 0, 0));
  if (view != nullptr) {
    unsigned long long size = 0;
    std::memcpy(&size, view, sizeof size);
    unpacked = UnpackJob(view + sizeof size, static_cast<size_t>(size), handedJob, previewOptions);
    UnmapViewOfFile(view);
  }
  CloseHandle(mode.handed);
  if (!unpacked) {
    Print(Message("the job handed to this process could not be read"));
    return 1;
  }
  const size_t jobs = static_cast<size_t>(count);
  void* phaseView = MapViewOfFile(mode.phases, FILE_MAP_WRITE, 0, 0, SharedBytes(jobs));
  if (phaseView != nullptr) {
    SetPhaseSlot(&static_cast<volatile Phase*>(phaseView)[mode.index]);
    SetCommitSlot(&CommitSlots(phaseView, jobs)[mode.index]);
  }
  SetChildJobObject(mode.job);
  SetConsoleCtrlHandler(StopChild, TRUE);
  SetUnhandledExceptionFilter(EndOnException);
  const int status = Convert(handedJob, previewOptions);
  std::fflush(nullptr);
  return status;
}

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
  volatile Phase* phases = static_cast<volatile Phase*>(view);
  volatile int* committed = CommitSlots(view, jobList.size());
  SetConsoleCtrlHandler(StopRun, TRUE);

  std::vector<std::unique_ptr<Running>> running;
  size_t next = 0, written = 0, failed = 0, kept = 0;
  // The ASE targets replaced, by children that ended well or not (a child
  // that a stop ends after its file took its place has written it).
  size_t replaced = 0;
  int passedOn = 0;
  auto showProgress = [&] {
    if (!terminal) return;
    WriteAll(err, StatusLine(std::to_string(written + failed + kept) + " of " +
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
      if (!jobList[next].kept.empty()) {
        // Its outputs are kept (-n, --newer); the plan printed its note.
        ++kept;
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
      if (!StartChild(next, jobList.size(), jobList[next], previewOptions, batch, reports, mapping,
                      *child, reason)) {
        lock.unlock();
        if (!running.empty()) break;
        Print(NotStartedLine(jobList[next].input, reason));
        if (ends != nullptr) (*ends)[next].reason = NotStartedReason(reason);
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
      if (child.entry >= 0) {
        if (ends != nullptr) {
          JobEnd& end = (*ends)[child.job];
          SplitEntry(ReadReportEntry(child.entry), end.report, end.filesRead);
        }
        CloseReportEntry(child.entry);
      }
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
    Print(RunNote(common::Counted(written, "file", "files") + " written, " +
                  std::to_string(failed) + " failed" +
                  (kept != 0 ? ", " + std::to_string(kept) + " kept" : "")));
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
