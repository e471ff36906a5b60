// ase-export: exports model files as ASE files laid out for the engine's
// static-mesh importer, through the same export core as the plug-in. It
// builds each model in memory, writes it to its output path and says in one
// line on stderr what went wrong, if anything.
//
// Each file is converted in a child process of its own, from reading to the
// picture, and the command's own process only starts the children and
// watches them end. The child does the whole conversion rather than handing
// the model back: nothing has to be passed between the two but the exit
// status, each child prints its own lines exactly as a single process did,
// and many children export in parallel. The bounds on memory and processor
// time are set in the child around the import alone, and whatever stops a
// child (the import library's abort() or crash, the time limit) is told from
// its signal, so the command needs no signal handlers. The child marks in a
// page shared with its parent whether the import library or this project's
// code is running, so each is blamed for its own faults.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "AseExport.h"
#include "CollisionArguments.h"
#include "CommandCollision.h"
#include "Counted.h"
#include "ModelDescription.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "ShownText.h"
#include "Stopping.h"
#include "TargetPath.h"
#include "WholeNumber.h"
#ifdef ASE_WITH_IMPORT
#include "CommandImport.h"
#endif
#ifdef ASE_WITH_PREVIEW
#include "PreviewArguments.h"
#endif

namespace {

#ifdef ASE_WITH_IMPORT
using UpAxis = sceneimport::UpAxis;
#else
// Built without the import library: --up is taken, and has no 3D file to turn.
enum class UpAxis { ByFormat, Y, Z };
#endif

#ifdef ASE_WITH_PREVIEW
using PreviewRequest = cli::PreviewRequest;
using PreviewOptions = preview::PreviewOptions;
#else
// Built without the preview: --preview is refused, so no picture is asked.
struct PreviewOptions {};
struct PreviewRequest {
  std::string pngPath;
  PreviewOptions options;
  bool optionSeen = false;
};
#endif

const char kUsage[] =
    "usage: ase-export INPUT [-o OUTPUT]\n"
    "       ase-export INPUT... [-o DIR] [-j N]\n"
    "       ase-export INPUT [-o OUTPUT] --preview PNG [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o DIR] --preview DIR [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] --collision KIND [--hull-vertices N]\n"
    "\n"
    "Exports INPUT, a model description (.json) or a 3D file of any format the\n"
    "Open Asset Import Library reads (OBJ, glTF, FBX, COLLADA, 3DS, ...), as an\n"
    "ASE file for the engine's static-mesh importer. OUTPUT defaults to INPUT\n"
    "with its extension replaced by .ase; an existing OUTPUT is replaced only\n"
    "once the new file is completely written. Several inputs are converted N\n"
    "at a time, each in a process of its own; each ASE file goes beside its\n"
    "input, or into DIR, named after the input.\n"
    "\n"
    "  -o, --output OUTPUT   where to write the ASE file; - for standard output;\n"
    "                        a directory (which must exist) with several inputs\n"
    "  -j, --jobs N          convert N files at a time (default: the number of\n"
    "                        processors)\n"
    "  --formats             list the readable file name extensions\n"
    "  --up y|z              the up axis of the 3D files (default: each format's\n"
    "                        own; a z-up file is turned upright)\n"
    "  --time-limit SECONDS  processor time allowed for reading each 3D file\n"
    "                        (default: 60, plus 10 per MiB of the file)\n"
    "  --read-root DIR       a 3D file may also read the files it refers to from\n"
    "                        DIR and below (default: its own directory and below)\n"
    "  --preview PNG         also draw the written file into PNG: front, side,\n"
    "                        top and perspective, in the file's axes (z up); a\n"
    "                        directory for one picture per input with several\n"
    "  --preview-by KEY      tint faces by smoothing (the default) or material\n"
    "  --preview-size WxH    the picture's size in pixels (default 1200x900)\n"
    "  --collision KIND      add collision built from the render meshes: box\n"
    "                        (MCDBX), convex (one MCDCX hull) or convex-each\n"
    "                        (one MCDCX hull per render mesh)\n"
    "  --hull-vertices N     the most vertices a hull keeps, 4 to 255 (default 32)\n"
    "  --version             print the version\n"
    "  -h, --help            show this help\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when any was not (bad input,\n"
    "an empty model, a failed write; also when a preview could not be written,\n"
    "though the ASE file was), 2 for a usage error.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ase-export: %s\nTry 'ase-export --help' for more information.\n",
               message.c_str());
  return 2;
}

// A file name or a text from outside in a message, on its one line.
std::string Shown(const std::string& text) { return common::ShownText(text); }

int Failure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "ase-export: %s: %s\n", Shown(path).c_str(), reason.c_str());
  return 1;
}

std::string DefaultOutput(const std::string& input) {
  return common::WithoutExtension(input) + ".ase";
}

// `name` in `directory`.
std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// One spelling of the file `path` names, whichever way it is written: its
// directory resolved, when it exists, and its name.
std::string FileKey(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return path;
  return InDirectory(resolved, common::BaseName(path));
}

// One spelling of the input file `path`: the file itself, its links
// resolved, when it exists; else its FileKey.
std::string InputKey(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  return FileKey(path);
}

// The file that writing `path` replaces or makes, by one spelling, as the
// output file resolves it (TargetPath.h); "" for a target written in place
// (a device, a pipe, a descriptor). `through` is set to the file a link
// leads to when `path` is one.
std::string WrittenKey(const std::string& path, std::string& through) {
  through.clear();
  ase::Target target;
  if (!ase::ResolveTarget(path.c_str(), target)) return FileKey(path);
  if (target.kind != ase::TargetKind::kFile) return "";
  const std::string key = FileKey(target.path);
  struct stat status;
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) through = key;
  return key;
}

#if defined(__SANITIZE_ADDRESS__)
#define ASE_EXPORT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASE_EXPORT_UNDER_ASAN 1
#endif
#endif

// The command's options, and what each file is converted into.
struct Options {
  std::vector<std::string> inputs;
  std::string output;
  PreviewRequest preview;
  collision::CollisionRequest collision;
  unsigned long importSeconds = 0;  // 0: by each file's size
  unsigned jobs = 0;                // 0: one per processor
  UpAxis up = UpAxis::ByFormat;
  std::vector<std::string> readRoots;  // further folders a 3D file may read from
};

struct Job {
  std::string input;
  std::string output;
  std::string png;                  // "" for no picture
  unsigned long importSeconds = 0;  // processor time allowed for its import
  collision::CollisionRequest collision;
  UpAxis up = UpAxis::ByFormat;
  std::vector<std::string> readRoots;
};

// The output path that names standard output.
constexpr char kStandardOutput[] = "-";

// The processor time allowed for reading the 3D file at `input`: `seconds`
// when given, else a minute plus ten seconds per MiB. Real files read at
// megabytes a second; the import library can loop for ever on a damaged
// file (a PLY file with a stray byte after its header did).
unsigned long ImportSeconds(const std::string& input, unsigned long seconds) {
  if (seconds != 0) return seconds;
  struct stat status;
  if (stat(input.c_str(), &status) != 0 || status.st_size < 0) return 60;
  return 60 + 10 * (static_cast<unsigned long>(status.st_size) >> 20);
}

// Which code a child is running, in a page it shares with its parent. The
// import's bounds hold over the library and this project's conversion of its
// scene alike, so a time-out in either is the file's.
enum Phase : int { kOwnCode = 0, kImportLibrary = 1, kImportConversion = 2 };
volatile Phase* childPhase = nullptr;

#ifdef ASE_WITH_IMPORT
void NoteImportStage(const char* stage) {
  // The library reads, processes and releases; pruning and the conversion
  // into a model are ours.
  const bool own = std::strcmp(stage, "converting") == 0 || std::strcmp(stage, "pruning") == 0;
  *childPhase = own ? kImportConversion : kImportLibrary;
}

// The bounds around an import in the child, given back after it.
//
// Memory: the import library allocates what a file's header claims: a
// 150-byte PLY file that claims a billion vertices took 12 GB and went on
// growing. With the address space capped such a claim fails as out of
// memory, while any real file, up to a few hundred times its size in
// memory, still reads. (AddressSanitizer reserves terabytes of address space
// for itself, so its builds go without.)
//
// Processor time: past the bound the kernel ends the child with SIGXCPU.
// No core file is left by what stops the library, and the sanitizers'
// handlers are set aside, so the child ends by the signal itself.
class ImportBounds {
 public:
  ImportBounds(const std::string& input, unsigned long seconds) {
    Lower(RLIMIT_CORE, 0, core_);
#ifndef ASE_EXPORT_UNDER_ASAN
    struct stat status;
    if (stat(input.c_str(), &status) == 0 && status.st_size >= 0) {
      Lower(RLIMIT_AS, (rlim_t{2} << 30) + rlim_t{256} * static_cast<rlim_t>(status.st_size),
            memory_);
    }
#else
    (void)input;
#endif
    Lower(RLIMIT_CPU, seconds, time_);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], &action, &actionsBefore_[i]);
    }
  }
  ~ImportBounds() {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], &actionsBefore_[i], nullptr);
    }
    for (const Saved* saved : {&core_, &memory_, &time_}) {
      if (saved->lowered) setrlimit(saved->resource, &saved->before);
    }
  }
  ImportBounds(const ImportBounds&) = delete;
  ImportBounds& operator=(const ImportBounds&) = delete;

 private:
  static constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXCPU};
  struct Saved {
    int resource = 0;
    struct rlimit before {};
    bool lowered = false;
  };
  static void Lower(int resource, rlim_t value, Saved& saved) {
    saved.resource = resource;
    if (getrlimit(resource, &saved.before) != 0) return;
    if (saved.before.rlim_cur != RLIM_INFINITY && saved.before.rlim_cur <= value) return;
    struct rlimit limit = saved.before;
    limit.rlim_cur = value;
    saved.lowered = setrlimit(resource, &limit) == 0;
  }
  Saved core_, memory_, time_;
  struct sigaction actionsBefore_[std::size(kSignals)];
};
#endif  // ASE_WITH_IMPORT

// Writes the ASE file of `model` into `output`, which is replaced only once
// the whole file is written. Returns 0, or 1 after its line on stderr.
int WriteAseFile(ModelHandle model, const std::string& input, const std::string& output) {
  ase::OutputFile file;
  if (file.Open(output == kStandardOutput ? "/dev/stdout" : output.c_str())) {
    const ase::ExportReport report = ase::ExportModel(model, file);
    switch (report.outcome) {
      case ase::ExportOutcome::kWritten:
        if (!file.Commit()) break;
        if (report.changedTexts > 0) {
          const int count = report.changedTexts;
          std::fprintf(stderr,
                       "ase-export: %s: warning: %d %s quotation marks, control characters or "
                       "(in the file name) braces, written as ', blanks, ( and )\n",
                       input.c_str(), count, count == 1 ? "text holds" : "texts hold");
        }
        return 0;
      case ase::ExportOutcome::kNoModel:
      case ase::ExportOutcome::kNoMeshes:
        return Failure(input, "the model has no meshes");
      case ase::ExportOutcome::kWriteFailed:
        break;
    }
  }
  const std::string reason = file.Reason();
  return Failure(output, reason.empty() ? "the file could not be written"
                                        : "the file could not be written (" + reason + ")");
}

// Converts one file, printing its lines; runs in the child. Returns the
// exit status: 0 when written, 1 when not.
int Convert(const Job& job, const PreviewOptions& previewOptions) {
  const std::string& input = job.input;
  const std::string& output = job.output;
  const std::string& png = job.png;
  // No longer a path than the plug-in's save dialog takes (256 chars with the NUL).
  if (output.size() >= MS_MAX_PATH) return Failure(output, "path longer than 255 characters");
  if (output == input || (output != kStandardOutput && SameFile(input, output))) {
    return Failure(output, "the output path is the input file");
  }
  if (!png.empty() && (png == input || SameFile(png, input))) {
    return Failure(png, "the preview path is the input file");
  }

  std::string error;
  ModelHandle model = nullptr;
  if (common::EndsWithIgnoringCase(input, ".json")) {
    model = memhost::LoadModelDescription(input, error);
  } else {
#ifdef ASE_WITH_IMPORT
    *childPhase = kImportLibrary;
    {
      ImportBounds bounds(input, job.importSeconds);
      model = sceneimport::ImportForCommand(input, error, NoteImportStage, job.up, job.readRoots);
    }
    *childPhase = kOwnCode;
#else
    error = "not a model description (.json); this ase-export is built without the import library";
#endif
  }
  if (model == nullptr) return Failure(input, error);
  if (!collision::CollisionForCommand(model, job.collision, input)) {
    msModel_Destroy(model);
    return 1;
  }

  const int written = WriteAseFile(model, input, output);
  msModel_Destroy(model);
  if (written != 0 || png.empty()) return written;
#ifdef ASE_WITH_PREVIEW
  // Checked now that the output exists, whatever path spelled it.
  if (SameFile(png, output)) return Failure(png, "the preview path is the output file");
  std::string failedPath, reason;
  if (!preview::WritePreview(output, png, previewOptions, failedPath, reason)) {
    return Failure(failedPath, reason);
  }
#else
  (void)previewOptions;
#endif
  return 0;
}

// The kernel's count of processes its out-of-memory killer has ended, or
// 0 where it is not told.
unsigned long OomKills() {
  std::FILE* file = std::fopen("/proc/vmstat", "r");
  if (file == nullptr) return 0;
  char name[64];
  unsigned long value = 0, kills = 0;
  while (std::fscanf(file, "%63s %lu", name, &value) == 2) {
    if (std::strcmp(name, "oom_kill") == 0) kills = value;
  }
  std::fclose(file);
  return kills;
}

// The line for a child that a signal ended, by what it was running. Only a
// crash or a failed check is a fault: the import library's while its code
// runs, this project's otherwise. A signal sent from outside is named as
// such; SIGKILL from the kernel's out-of-memory killer while the import's
// memory bound holds is the file's want of memory.
std::string SignalLine(const Job& job, int signal, Phase phase, bool oomKilled) {
  const bool crash = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE ||
                     signal == SIGILL || signal == SIGABRT;
  std::string reason;
  if (phase != kOwnCode && signal == SIGXCPU) {
    reason = "the file could not be read within " + std::to_string(job.importSeconds) + " seconds";
  } else if (phase != kOwnCode && signal == SIGKILL && oomKilled) {
    reason = "out of memory: the system stopped the import";
  } else if (!crash) {
    reason = std::string("stopped by a signal (") + strsignal(signal) + ")";
  } else if (phase == kImportLibrary && signal == SIGABRT) {
    reason = "the import library stopped on a failed check of its own";
  } else if (phase == kImportLibrary) {
    reason = "the import library crashed on this file";
  } else {
    reason = std::string("ase-export stopped on a fault of its own (") + strsignal(signal) +
             "); please report it with this file";
  }
  return "ase-export: " + Shown(job.input) + ": " + reason + "\n";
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

// What a child shares with the command's process: the code it runs and the
// temporary file it writes.
struct SharedSlot {
  Phase phase;
  cli::TemporarySlot temporary;
};

// Runs the jobs, `jobs` at a time, each in a child. A lone job prints
// straight to stderr (so its import can show a progress line there); with
// several, each child's lines are gathered and printed together when it
// ends, under a progress line on a terminal and above a closing summary.
// Each child holds the write end of a pipe, its stderr in a batch, whose
// end tells the command that the child has ended. SIGINT, SIGTERM or SIGHUP
// stop the run (Stopping.h): the children are stopped with the same signal,
// their temporary files go, and the command ends by that signal after one
// line. Returns the exit status.
int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs) {
  const bool batch = jobList.size() > 1;
  const bool terminal = batch && isatty(STDERR_FILENO) == 1;
  const size_t sharedSize = jobList.size() * sizeof(SharedSlot);
  void* sharedPage =
      mmap(nullptr, sharedSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (sharedPage == MAP_FAILED || !cli::CatchStopSignals()) {
    std::fprintf(stderr, "ase-export: %s\n", std::strerror(errno));
    return 1;
  }
  SharedSlot* shared = static_cast<SharedSlot*>(sharedPage);
  const pid_t self = getpid();

  struct Running {
    size_t job;
    pid_t pid;
    int endFd;  // the read end of the child's pipe
    std::string err;
    unsigned long oomKills;  // the kernel's count when the child started
  };
  std::vector<Running> running;
  size_t next = 0, written = 0, failed = 0;
  int passedOn = 0;  // an exit status that is neither 0 nor 1 (a sanitizer's)
  int stop = 0;      // the signal that stops the run
  std::string stopLine;
  auto showProgress = [&] {
    if (!terminal) return;
    const std::string line = "\r\033[Kase-export: " + std::to_string(written + failed) + " of " +
                             std::to_string(jobList.size()) + " files done";
    WriteAll(STDERR_FILENO, line);
  };
  // Waits for the child `child`, whose pipe has closed, and counts and
  // prints it. `stopped`: the run is being stopped, and a child that the
  // stop ended says nothing.
  auto reap = [&](Running& child, bool stopped) {
    close(child.endFd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    SharedSlot& slot = shared[child.job];
    const Job& job = jobList[child.job];
    if (WIFSIGNALED(status)) {
      // Its own clean-up cannot run on SIGKILL.
      cli::RemoveNamedFile(&slot.temporary);
      if (stopped && WTERMSIG(status) == stop) {
        ++failed;
        return;
      }
      // A lone child stopped in its import may leave its progress line
      // unfinished on the terminal.
      if (!batch && isatty(STDERR_FILENO) == 1) child.err += "\r\033[K";
      child.err += SignalLine(job, WTERMSIG(status), slot.phase, OomKills() > child.oomKills);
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
    if (terminal) WriteAll(STDERR_FILENO, "\r\033[K");
    WriteAll(STDERR_FILENO, child.err);
    showProgress();
  };
  showProgress();

  while ((next < jobList.size() && stop == 0) || !running.empty()) {
    if (stop == 0) stop = cli::CaughtStopSignal();
    while (stop == 0 && next < jobList.size() && running.size() < jobs) {
      int pipeFds[2] = {-1, -1};
      std::fflush(nullptr);
      const unsigned long oomKills = OomKills();
      const pid_t pid = pipe2(pipeFds, O_CLOEXEC) != 0 ? -1 : fork();
      if (pid == 0) {
        if (!cli::PrepareChild(&shared[next].temporary, self)) _exit(1);
        for (const Running& other : running) close(other.endFd);
        close(pipeFds[0]);
        if (batch) dup2(pipeFds[1], STDERR_FILENO);
        // A lone child keeps the pipe's write end open until it ends.
        if (batch || fcntl(pipeFds[1], F_SETFD, 0) != 0) close(pipeFds[1]);
        // A reader that goes away is a failed write, not a signal.
        signal(SIGPIPE, SIG_IGN);
        ase::OutputFile::NameTemporaryFilesIn(shared[next].temporary.path,
                                              cli::TemporarySlot::kCapacity);
        childPhase = &shared[next].phase;
        std::exit(Convert(jobList[next], previewOptions));
      }
      if (pipeFds[1] >= 0) close(pipeFds[1]);
      if (pid < 0) {
        // Out of processes or descriptors: try again once a child has
        // ended, or fail the file when none runs.
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        if (!running.empty()) break;
        std::fprintf(stderr, "ase-export: %s: %s\n", Shown(jobList[next].input).c_str(),
                     std::strerror(errno));
        ++failed;
        ++next;
        continue;
      }
      running.push_back(Running{next, pid, pipeFds[0], std::string(), oomKills});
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
      if (stopLine.empty()) {
        stopLine = std::string("stopped by a signal (") + strsignal(stop) + "); " +
                   common::Counted(written, "file", "files") + " written before the stop";
      }
      break;
    }

    // Waits for a child's pipe to close, or for a stop signal.
    std::vector<pollfd> fds;
    for (const Running& child : running) fds.push_back(pollfd{child.endFd, POLLIN, 0});
    fds.push_back(pollfd{cli::StopSignalDescriptor(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // The run cannot be watched: it stops as by SIGTERM, with its reason.
      stopLine = std::string("the conversions could not be watched (") + std::strerror(errno) +
                 "); " + common::Counted(written, "file", "files") + " written before the stop";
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

  if (terminal || (stop != 0 && isatty(STDERR_FILENO) == 1)) WriteAll(STDERR_FILENO, "\r\033[K");
  if (stop != 0) {
    std::fprintf(stderr, "ase-export: %s\n", stopLine.c_str());
    std::fflush(stderr);
    // A stop by a signal ends by it; a run that could not be watched fails.
    if (cli::CaughtStopSignal() != 0) cli::EndBySignal(stop);
    return 1;
  }
  if (batch) {
    std::fprintf(stderr, "ase-export: %zu %s written, %zu failed\n", written,
                 written == 1 ? "file" : "files", failed);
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

constexpr unsigned kMaxJobs = 256;

// Reads the arguments into `options`. Returns -1 to go on, else the exit
// status (after --help, --version, --formats or a usage error).
int ParseArguments(int argc, char** argv, Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("ase-export %s\n", ASE_EXPORT_VERSION);
      return 0;
    } else if (arg == "--formats") {
#ifdef ASE_WITH_IMPORT
      sceneimport::PrintReadableFormats(stdout);
#else
      std::puts("json");
#endif
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) return UsageError("-o needs an output path");
      if (!options.output.empty()) return UsageError("more than one output path");
      options.output = argv[++i];
      if (options.output.empty()) return UsageError("the output path is empty");
    } else if (arg == "-j" || arg == "--jobs" || arg.compare(0, 2, "-j") == 0) {
      std::string value = arg.size() > 2 && arg[1] == 'j' ? arg.substr(2) : "";
      if (value.empty()) {
        if (i + 1 >= argc) return UsageError(arg + " needs a number of files");
        value = argv[++i];
      }
      unsigned long jobs = 0;
      if (!cli::ParseWholeNumber<unsigned long>(value, 1, kMaxJobs, jobs)) {
        return UsageError("-j takes a number of files at a time from 1 to " +
                          std::to_string(kMaxJobs));
      }
      options.jobs = static_cast<unsigned>(jobs);
    } else if (arg == "--time-limit") {
      if (i + 1 >= argc) return UsageError("--time-limit needs a number of seconds");
      if (!cli::ParseWholeNumber<unsigned long>(argv[++i], 1, 1000000, options.importSeconds)) {
        return UsageError("--time-limit takes a whole number of seconds from 1 to 1000000");
      }
    } else if (arg == "--read-root") {
      if (i + 1 >= argc) return UsageError("--read-root needs a directory");
      const std::string root = argv[++i];
      if (!IsDirectory(root)) {
        return UsageError("--read-root must name an existing directory: " + Shown(root));
      }
      options.readRoots.push_back(root);
    } else if (arg == "--up") {
      const std::string value = i + 1 < argc ? argv[++i] : "";
      if (value != "y" && value != "z") return UsageError("--up takes y or z");
      options.up = value == "y" ? UpAxis::Y : UpAxis::Z;
#ifdef ASE_WITH_PREVIEW
    } else if (cli::IsPreviewOption(arg)) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      const std::string problem = cli::TakePreviewOption(arg, argv[++i], options.preview);
      if (!problem.empty()) return UsageError(problem);
#else
    } else if (arg == "--preview" || arg == "--preview-by" || arg == "--preview-size") {
      return UsageError(arg + ": this ase-export is built without the preview");
#endif
    } else if (cli::IsCollisionOption(arg)) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      const std::string problem = cli::TakeCollisionOption(arg, argv[++i], options.collision);
      if (!problem.empty()) return UsageError(problem);
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (options.inputs.empty()) return UsageError("no input file");
  if (options.output == kStandardOutput && options.inputs.size() > 1) {
    return UsageError(
        "-o - writes one input's file to standard output; several inputs need a "
        "directory");
  }
  if (options.output == kStandardOutput && !options.preview.pngPath.empty()) {
    return UsageError("--preview draws the ASE file read back from a file, not from -o -");
  }
  if (options.preview.optionSeen && options.preview.pngPath.empty()) {
    return UsageError("--preview-by and --preview-size need --preview");
  }
  const std::string collisionProblem = cli::CollisionRequestProblem(options.collision);
  if (!collisionProblem.empty()) return UsageError(collisionProblem);
  return -1;
}

// What each input is converted into. Returns -1 to go on, or 2 after a
// usage error: with several inputs, -o and --preview must name existing
// directories, and no two inputs may write the same file, nor one write
// another's input, since they are converted at the same time.
int PlanJobs(const Options& options, std::vector<Job>& jobList) {
  const bool several = options.inputs.size() > 1;
  const std::string& png = options.preview.pngPath;
  const bool outputIsDirectory = !options.output.empty() && IsDirectory(options.output);
  const bool pngIsDirectory = !png.empty() && IsDirectory(png);
  if (several && !options.output.empty() && !outputIsDirectory) {
    return UsageError("with several inputs, -o must name an existing directory: " + options.output);
  }
  if (several && !png.empty() && !pngIsDirectory) {
    return UsageError("with several inputs, --preview must name an existing directory: " + png);
  }
  for (const std::string& input : options.inputs) {
    Job job;
    job.input = input;
    job.output = options.output.empty() ? DefaultOutput(input)
                 : outputIsDirectory
                     ? InDirectory(options.output, common::BaseName(DefaultOutput(input)))
                     : options.output;
    if (!png.empty()) {
      job.png = pngIsDirectory
                    ? InDirectory(png, common::BaseName(common::WithoutExtension(input)) + ".png")
                    : png;
    }
    job.importSeconds = ImportSeconds(input, options.importSeconds);
    job.collision = options.collision;
    job.up = options.up;
    job.readRoots = options.readRoots;
    jobList.push_back(job);
  }
  if (!several) return -1;

  // Every clash, each on a line of its own, before the one pointer to the
  // help. Each file written is taken as the output file will resolve it:
  // through its links to the file at their end (where a dangling link
  // points), and left out when it is written in place (a device, a pipe).
  std::vector<std::string> clashes;
  // An input given again is one clash, not also one for each file its
  // second conversion would write.
  std::map<std::string, size_t> given;  // each input by its spelling
  std::vector<bool> again(jobList.size(), false);
  for (size_t j = 0; j < jobList.size(); ++j) {
    if (!given.emplace(FileKey(jobList[j].input), j).second) {
      clashes.push_back(Shown(jobList[j].input) + " is given twice");
      again[j] = true;
    }
  }
  // Every file a job reads or writes, by the file itself, with the job that
  // writes it (or reads it, for an input).
  struct Use {
    size_t job;
    bool writes;
  };
  std::map<std::string, Use> files;
  for (size_t j = 0; j < jobList.size(); ++j) {
    files.emplace(InputKey(jobList[j].input), Use{j, false});
  }
  for (size_t j = 0; j < jobList.size(); ++j) {
    for (const std::string* written : {&jobList[j].output, &jobList[j].png}) {
      if (written->empty() || again[j]) continue;
      std::string through;  // the file a link leads to, when it is one
      const std::string key = WrittenKey(*written, through);
      if (key.empty()) continue;
      const auto found = files.emplace(key, Use{j, true});
      if (found.second) continue;
      const std::string shown =
          Shown(*written) + (through.empty() ? "" : " (a link to " + Shown(through) + ")");
      const Job& other = jobList[found.first->second.job];
      if (found.first->second.writes) {
        clashes.push_back(Shown(other.input) + " and " + Shown(jobList[j].input) +
                          " would both write " + shown);
      } else if (found.first->second.job != j) {
        clashes.push_back(Shown(jobList[j].input) + " would write " + shown +
                          ", which is an input");
      }
    }
  }
  if (clashes.empty()) return -1;
  for (size_t i = 0; i + 1 < clashes.size(); ++i) {
    std::fprintf(stderr, "ase-export: %s\n", clashes[i].c_str());
  }
  return UsageError(clashes.back());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const int parsed = ParseArguments(argc, argv, options);
  if (parsed >= 0) return parsed;
  std::vector<Job> jobList;
  const int planned = PlanJobs(options, jobList);
  if (planned >= 0) return planned;
  const unsigned jobs = options.jobs != 0 ? options.jobs : ProcessorCount();
  return RunJobs(jobList, options.preview.options, jobs);
}
