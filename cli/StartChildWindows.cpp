// A child's start on Windows: its job object, the handles it inherits, each
// made inheritable for its one CreateProcessW, its job in a mapping, and the
// thread that gathers its stderr in a batch.
#include <cstdint>
#include <string>
#include <vector>

#include "JobTransfer.h"
#include "ReportEntry.h"
#include "WindowsChild.h"
#include "WindowsRunner.h"

namespace cli {

namespace {

long long ValueOf(HANDLE handle) {
  return static_cast<long long>(reinterpret_cast<intptr_t>(handle));
}

HANDLE HandleOf(long long value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

// The child ends with its job object: when the command ends, however it
// ends, no child goes on. False, with the system's error set, when the
// limit cannot be set.
bool EndWithTheJob(HANDLE jobObject) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  return SetInformationJobObject(jobObject, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits) != 0;
}

// The child is made inside its job object where the system can (through
// the job list attribute, from Windows 10 on), so that no moment of its
// start lies outside it: the attribute list, in `list`, names `*jobObject`;
// none where it cannot be made.
void StartInTheJob(STARTUPINFOEXW& extended, std::vector<char>& list, HANDLE* jobObject) {
  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  list.resize(listSize);
  extended.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  if (listSize == 0 ||
      !InitializeProcThreadAttributeList(extended.lpAttributeList, 1, 0, &listSize)) {
    extended.lpAttributeList = nullptr;
  } else if (!UpdateProcThreadAttribute(extended.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST,
                                        jobObject, sizeof *jobObject, nullptr, nullptr)) {
    DeleteProcThreadAttributeList(extended.lpAttributeList);
    extended.lpAttributeList = nullptr;
  }
}

// This program's own path.
std::wstring ProgramPath() {
  std::wstring program(32768, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), 32768));
  return program;
}

// Puts the started `process` in `jobObject` unless the system made it
// there. False, with the system's error in `error`, when it cannot; the
// process is then ended and its handle closed.
bool PutInTheJob(HANDLE process, HANDLE jobObject, DWORD& error) {
  BOOL inJob = FALSE;
  if ((!IsProcessInJob(process, jobObject, &inJob) || !inJob) &&
      !AssignProcessToJobObject(jobObject, process)) {
    error = GetLastError();
    TerminateProcess(process, kStoppedExitCode);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    return false;
  }
  return true;
}

// A thread of its own reads the child's stderr, in a batch, into its text.
void GatherErrors(Running& child) {
  if (child.errRead == nullptr) return;
  child.reader = std::thread([&child] {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(child.errRead, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      child.err.append(buffer, n);
    }
  });
}

}  // namespace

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
  if (!EndWithTheJob(child.jobObject)) return fail(SystemMessage(GetLastError()));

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

  std::vector<char> list;
  StartInTheJob(extended, list, &child.jobObject);

  ChildMode mode;
  mode.index = index;
  mode.count = count;
  mode.phases = childPhases;
  mode.job = child.jobObject;
  mode.handed = childHanded;
  mode.parent = childParent;
  mode.go = childGo;
  SetChildMode(&mode);
  PROCESS_INFORMATION started{};
  // The job goes through the mapping: the command line names the program
  // alone, however many files there are.
  const std::wstring program = ProgramPath();
  std::wstring commandLine = L"\"" + program + L"\"";
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT |
                      (extended.lpAttributeList != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const BOOL created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      flags, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  SetChildMode(nullptr);
  if (extended.lpAttributeList != nullptr) DeleteProcThreadAttributeList(extended.lpAttributeList);
  if (!created) return fail(SystemMessage(error));
  CloseHandle(started.hThread);
  // Elsewhere it is put in its job now. The child waits for `go` before
  // anything else, and ends should the command die before it is set.
  DWORD assignError = 0;
  if (!PutInTheJob(started.hProcess, child.jobObject, assignError)) {
    return fail(SystemMessage(assignError));
  }
  SetEvent(go);
  for (HANDLE handle : inherited) CloseHandle(handle);
  for (HANDLE handle : {errWrite, go, handed}) {
    if (handle != nullptr) CloseHandle(handle);
  }
  child.process = started.hProcess;
  child.startedAt = GetTickCount64();
  GatherErrors(child);
  return true;
}

}  // namespace cli
