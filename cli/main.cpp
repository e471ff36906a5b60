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
#include "ModelDescription.h"
#include "PathNames.h"
#include "TextsToFit.h"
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
enum class UpAxis { ByFormat, X, Y, Z, MinusX, MinusY, MinusZ };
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
    "usage: ase-export INPUT [-o OUTPUT] [--up AXIS] [--time-limit SECONDS]\n"
    "       ase-export INPUT... [-o DIR] [-j N] [--up AXIS] [--time-limit SECONDS]\n"
    "       ase-export INPUT [-o OUTPUT] --preview PNG [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o DIR] --preview DIR [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] --collision KIND [--hull-vertices N]\n"
    "       ase-export --formats | --version | --help\n"
    "\n"
    "Exports INPUT, a model description (.json) or a 3D file of any format the\n"
    "Open Asset Import Library reads (OBJ, glTF, FBX, COLLADA, 3DS, ...), as an\n"
    "ASE file for the engine's static-mesh importer. OUTPUT defaults to INPUT\n"
    "with its extension replaced by .ase; an existing OUTPUT is replaced only\n"
    "once the new file is completely written. Several inputs are converted N\n"
    "at a time, each in a process of its own; each ASE file goes beside its\n"
    "input, or into DIR, named after the input. The options of the forms above\n"
    "go together: --up, --time-limit, -j, --preview and --collision in one call.\n"
    "\n"
    "  -o, --output OUTPUT   where to write the ASE file; a directory (which\n"
    "                        must exist) with several inputs\n"
    "  -j, --jobs N          convert N files at a time, 1 to 256 (default: the\n"
    "                        number of processors)\n"
    "  --up AXIS             the way up points in the 3D files: x, y, z, -x, -y\n"
    "                        or -z (default: each format's own); the file is\n"
    "                        turned so that it stands upright\n"
    "  --time-limit SECONDS  processor time allowed for reading each 3D file, 1\n"
    "                        to 1000000 (default: 60, plus 10 per MiB of the file)\n"
    "  --preview PNG         also draw the written file into PNG: front, side,\n"
    "                        top and perspective, in the file's axes (z up); a\n"
    "                        directory for one picture per input with several\n"
    "  --preview-by KEY      tint faces by smoothing (the default) or material\n"
    "  --preview-size WxH    the picture's size in pixels, each side 200 to 8192\n"
    "                        (default 1200x900)\n"
    "  --collision KIND      add collision built from the render meshes: box\n"
    "                        (MCDBX), convex (one MCDCX hull) or convex-each\n"
    "                        (one MCDCX hull per render mesh)\n"
    "  --hull-vertices N     the most vertices a hull keeps, 4 to 255 (default 32)\n"
    "  --formats             list the readable file name extensions\n"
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

int Failure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "ase-export: %s: %s\n", path.c_str(), reason.c_str());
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
};

struct Job {
  std::string input;
  std::string output;
  std::string png;                  // "" for no picture
  unsigned long importSeconds = 0;  // processor time allowed for its import
  collision::CollisionRequest collision;
  UpAxis up = UpAxis::ByFormat;
};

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
  // The library reads and processes; the conversion into a model is ours.
  *childPhase = std::strcmp(stage, "converting") == 0 ? kImportConversion : kImportLibrary;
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
  if (file.Open(output.c_str())) {
    const ase::ExportReport report = ase::ExportModel(model, file);
    switch (report.outcome) {
      case ase::ExportOutcome::kWritten:
        if (!file.Commit()) break;
        if (report.changedTexts > 0) {
          const int count = report.changedTexts;
          std::fprintf(stderr,
                       "ase-export: %s: warning: %d %s quotation marks, control characters, "
                       "backslashes at their end or (in the file name) braces, written as ', "
                       "blanks, /, ( and )\n",
                       input.c_str(), count, count == 1 ? "text holds" : "texts hold");
        }
        return 0;
      case ase::ExportOutcome::kNoModel:
      case ase::ExportOutcome::kNoMeshes:
        return Failure(input, collision::kEmptyModelLine);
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
  if (output == input || SameFile(input, output)) {
    return Failure(output, "the output path is the input file");
  }
  if (!png.empty() && (png == input || SameFile(png, input))) {
    return Failure(png, "the preview path is the input file");
  }

  std::string error;
  ModelHandle model = nullptr;
  if (common::EndsWithIgnoringCase(input, ".json")) {
    bool notADescription = false;
    model = memhost::LoadModelDescription(input, error, &notADescription);
    if (notADescription) error = "not a model description: " + error;
    // Texts the host could not hold whole are cut on a character boundary
    // here, as the import cuts those of 3D files.
    if (model != nullptr) {
      for (const std::string& line : common::CutTextLines(memhost::CutTextsToFit(*model))) {
        std::fprintf(stderr, "ase-export: %s: warning: %s\n", input.c_str(), line.c_str());
      }
    }
  } else {
#ifdef ASE_WITH_IMPORT
    *childPhase = kImportLibrary;
    {
      ImportBounds bounds(input, job.importSeconds);
      model = sceneimport::ImportForCommand(input, error, NoteImportStage, job.up);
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

// The line for a child that a signal ended, by what it was running.
std::string SignalLine(const Job& job, int signal, Phase phase) {
  std::string reason;
  if (phase != kOwnCode && signal == SIGXCPU) {
    reason = "the file could not be read within " + std::to_string(job.importSeconds) + " seconds";
  } else if (phase == kImportLibrary && signal == SIGABRT) {
    reason = "the import library stopped on a failed check of its own";
  } else if (phase == kImportLibrary &&
             (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL)) {
    reason = "the import library crashed on this file";
  } else if (phase == kImportLibrary) {
    reason = std::string("reading the file was stopped by a signal (") + strsignal(signal) + ")";
  } else {
    reason = std::string("ase-export stopped on a fault of its own (") + strsignal(signal) +
             "); please report it with this file";
  }
  return "ase-export: " + job.input + ": " + reason + "\n";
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

// Runs the jobs, `jobs` at a time, each in a child. A lone job prints
// straight to stderr (so its import can show a progress line there); with
// several, each child's lines are gathered and printed together when it
// ends, under a progress line on a terminal and above a closing summary.
// Returns the exit status.
int RunJobs(const std::vector<Job>& jobList, const PreviewOptions& previewOptions, unsigned jobs) {
  const bool batch = jobList.size() > 1;
  const bool terminal = batch && isatty(STDERR_FILENO) == 1;
  void* shared = mmap(nullptr, jobList.size() * sizeof(Phase), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::fprintf(stderr, "ase-export: %s\n", std::strerror(errno));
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
    const std::string line = "\r\033[Kase-export: " + std::to_string(written + failed) + " of " +
                             std::to_string(jobList.size()) + " files done";
    WriteAll(STDERR_FILENO, line);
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
        childPhase = &phases[next];
        std::exit(Convert(jobList[next], previewOptions));
      }
      if (pipeFds[1] >= 0) close(pipeFds[1]);
      if (pid < 0) {
        // Out of processes or descriptors: try again once a child has
        // ended, or fail the file when none runs.
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        if (!running.empty()) break;
        std::fprintf(stderr, "ase-export: %s: %s\n", jobList[next].input.c_str(),
                     std::strerror(errno));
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
      if (!batch && isatty(STDERR_FILENO) == 1) child.err += "\r\033[K";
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
    if (terminal) WriteAll(STDERR_FILENO, "\r\033[K");
    WriteAll(STDERR_FILENO, child.err);
    showProgress();
  }
  munmap(shared, jobList.size() * sizeof(Phase));

  if (terminal) WriteAll(STDERR_FILENO, "\r\033[K");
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
                          std::to_string(kMaxJobs) + ", not '" + value + "'");
      }
      options.jobs = static_cast<unsigned>(jobs);
    } else if (arg == "--time-limit") {
      if (i + 1 >= argc) return UsageError("--time-limit needs a number of seconds");
      const std::string value = argv[++i];
      if (!cli::ParseWholeNumber<unsigned long>(value, 1, 1000000, options.importSeconds)) {
        return UsageError("--time-limit takes a whole number of seconds from 1 to 1000000, not '" +
                          value + "'");
      }
    } else if (arg == "--up") {
      if (i + 1 >= argc) return UsageError("--up needs an axis");
      const std::string value = argv[++i];
      const struct {
        const char* name;
        UpAxis axis;
      } axes[] = {{"x", UpAxis::X},       {"y", UpAxis::Y},       {"z", UpAxis::Z},
                  {"-x", UpAxis::MinusX}, {"-y", UpAxis::MinusY}, {"-z", UpAxis::MinusZ}};
      options.up = UpAxis::ByFormat;
      for (const auto& axis : axes) {
        if (value == axis.name) options.up = axis.axis;
      }
      if (options.up == UpAxis::ByFormat) {
        return UsageError("--up takes x, y, z, -x, -y or -z, not '" + value + "'");
      }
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
    jobList.push_back(job);
  }
  if (!several) return -1;

  // Every file a job reads or writes, by one spelling, with the job that
  // writes it (or reads it, for an input).
  struct Use {
    size_t job;
    bool writes;
  };
  std::map<std::string, Use> files;
  for (size_t j = 0; j < jobList.size(); ++j) {
    if (!files.emplace(FileKey(jobList[j].input), Use{j, false}).second) {
      return UsageError(jobList[j].input + " is given twice");
    }
  }
  for (size_t j = 0; j < jobList.size(); ++j) {
    for (const std::string* written : {&jobList[j].output, &jobList[j].png}) {
      if (written->empty()) continue;
      const auto found = files.emplace(FileKey(*written), Use{j, true});
      if (found.second) continue;
      const Job& other = jobList[found.first->second.job];
      if (found.first->second.writes) {
        return UsageError(other.input + " and " + jobList[j].input + " would both write " +
                          *written);
      }
      if (found.first->second.job != j) {
        return UsageError(jobList[j].input + " would write " + *written + ", which is an input");
      }
    }
  }
  return -1;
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
