// ase-export: exports a model file as an ASE file laid out for the engine's
// static-mesh importer, through the same export core as the plug-in. It builds
// the model in memory, writes it to the output path and says in one line on
// stderr what went wrong, if anything.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "AseExport.h"
#include "ModelDescription.h"
#ifdef ASE_WITH_IMPORT
#include "CommandImport.h"
#endif
#ifdef ASE_WITH_PREVIEW
#include "PreviewArguments.h"
#endif

namespace {

const char kUsage[] =
    "usage: ase-export INPUT [-o OUTPUT]\n"
    "       ase-export INPUT [-o OUTPUT] --preview PNG [--preview-by KEY] [--preview-size WxH]\n"
    "\n"
    "Exports INPUT, a model description (.json) or a 3D file of any format the\n"
    "Open Asset Import Library reads (OBJ, glTF, FBX, COLLADA, 3DS, ...), as an\n"
    "ASE file for the engine's static-mesh importer. OUTPUT defaults to INPUT\n"
    "with its extension replaced by .ase; an existing OUTPUT is replaced only\n"
    "once the new file is completely written.\n"
    "\n"
    "  -o, --output OUTPUT   where to write the ASE file\n"
    "  --formats             list the readable file name extensions\n"
    "  --time-limit SECONDS  processor time allowed for reading a 3D file\n"
    "                        (default: 60, plus 10 per MiB of the file)\n"
    "  --preview PNG         also draw the written file into PNG: front, side,\n"
    "                        top and perspective, in the file's axes (z up)\n"
    "  --preview-by KEY      tint faces by smoothing (the default) or material\n"
    "  --preview-size WxH    the picture's size in pixels (default 1200x900)\n"
    "  -h, --help            show this help\n"
    "\n"
    "Exit status: 0 when the file was written, 1 when it was not (bad input,\n"
    "an empty model, a failed write; also when the preview could not be\n"
    "written, though the ASE file was), 2 for a usage error.\n";

int UsageError(const char* message) {
  std::fprintf(stderr, "ase-export: %s\n%s", message, kUsage);
  return 2;
}

int Failure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "ase-export: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

std::string DefaultOutput(const std::string& input) {
  const size_t slash = input.find_last_of('/');
  const size_t dot = input.find_last_of('.');
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? input.substr(0, dot) : input) + ".ase";
}

bool EndsWithIgnoringCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[text.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

#ifdef ASE_WITH_IMPORT

#if defined(__SANITIZE_ADDRESS__)
#define ASE_EXPORT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASE_EXPORT_UNDER_ASAN 1
#endif
#endif

// Caps the address space before a 3D file is read. The import library
// allocates what a file's header claims: a 150-byte PLY file that claims a
// billion vertices took 12 GB and went on growing. With the cap such a claim
// fails as out of memory, while any real file, up to a few hundred times its
// size in memory, still reads. (AddressSanitizer reserves terabytes of
// address space for itself, so its builds go without.)
void CapMemoryForImport(const std::string& input) {
#ifndef ASE_EXPORT_UNDER_ASAN
  struct stat status;
  if (stat(input.c_str(), &status) != 0 || status.st_size < 0) return;
  const rlim_t cap = (rlim_t{2} << 30) + rlim_t{256} * static_cast<rlim_t>(status.st_size);
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= cap) return;
  limit.rlim_cur = cap;
  setrlimit(RLIMIT_AS, &limit);
#else
  (void)input;
#endif
}

// A line "ase-export: INPUT: REASON", made before a signal can strike, which
// its handler prints before ending the command with status 1.
class SignalMessage {
 public:
  void Set(const std::string& input, const char* reason) {
    const int n = std::snprintf(text_, sizeof text_, "ase-export: %s: %s\n", input.c_str(), reason);
    length_ = n > 0 ? std::min(static_cast<size_t>(n), sizeof text_ - 1) : 0;
  }
  // Async-signal-safe.
  [[noreturn]] void PrintAndExit() const {
    const ssize_t ignored = write(2, text_, length_);
    (void)ignored;
    _exit(1);
  }

 private:
  char text_[MS_MAX_PATH + 128] = {};
  size_t length_ = 0;
};

// Bounds the processor time of reading a 3D file. The import library can loop
// for ever on a damaged file (a PLY file with a stray byte after its header
// did); the command then stops with its one-line message instead of hanging.
// Real files read at megabytes a second: the bound is by default a minute
// plus ten seconds per MiB. Nothing has been written when it strikes.
SignalMessage timeoutMessage;
struct rlimit timeBeforeImport;
bool importTimeLimited = false;

void StopAtTimeLimit(int) { timeoutMessage.PrintAndExit(); }

void LimitImportTime(const std::string& input, unsigned long seconds) {
  struct stat status;
  if (stat(input.c_str(), &status) != 0 || status.st_size < 0) return;
  if (seconds == 0) seconds = 60 + 10 * (static_cast<unsigned long>(status.st_size) >> 20);
  const std::string reason =
      "the file could not be read within " + std::to_string(seconds) + " seconds";
  timeoutMessage.Set(input, reason.c_str());
  const rlim_t limitSeconds = seconds;
  if (getrlimit(RLIMIT_CPU, &timeBeforeImport) != 0) return;
  if (timeBeforeImport.rlim_cur != RLIM_INFINITY && timeBeforeImport.rlim_cur <= limitSeconds) {
    return;
  }
  struct rlimit limit = timeBeforeImport;
  limit.rlim_cur = limitSeconds;
  signal(SIGXCPU, StopAtTimeLimit);
  importTimeLimited = setrlimit(RLIMIT_CPU, &limit) == 0;
}

void EndImportTimeLimit() {
  if (!importTimeLimited) return;
  setrlimit(RLIMIT_CPU, &timeBeforeImport);
  signal(SIGXCPU, SIG_DFL);
}

// The import library stops the process with abort() when one of its own
// checks fails on a damaged file (its triangulation's did on a PLY file with a
// stray byte), and some damaged files make it crash (a PLY file with a broken
// property line made it read outside its memory). While it reads, either ends
// the command with its one-line message and status 1, like any file that
// cannot be read: nothing has been written yet. The handler runs on a stack of
// its own, so that a library that overflows its stack still gets the message.
constexpr int kLibraryFailureSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
SignalMessage abortMessage;
SignalMessage crashMessage;
alignas(16) char failureStack[64 * 1024];
struct sigaction actionsBeforeImport[std::size(kLibraryFailureSignals)];

void StopAtLibraryFailure(int signal) {
  (signal == SIGABRT ? abortMessage : crashMessage).PrintAndExit();
}

void GuardImport(const std::string& input) {
  abortMessage.Set(input, "the import library stopped on a failed check of its own");
  crashMessage.Set(input, "the import library crashed on this file");
  stack_t stack{};
  stack.ss_sp = failureStack;
  stack.ss_size = sizeof failureStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = StopAtLibraryFailure;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kLibraryFailureSignals); ++i) {
    sigaction(kLibraryFailureSignals[i], &action, &actionsBeforeImport[i]);
  }
}

// Gives the signals back to whoever handled them before (the sanitizers do).
void EndGuardImport() {
  for (size_t i = 0; i < std::size(kLibraryFailureSignals); ++i) {
    sigaction(kLibraryFailureSignals[i], &actionsBeforeImport[i], nullptr);
  }
}

#endif  // ASE_WITH_IMPORT

// Writes the ASE file of `model` into `output`, which is replaced only once
// the whole file is written. Returns 0, or 1 after its line on stderr.
int WriteAseFile(ModelHandle model, const std::string& input, const std::string& output) {
  ase::OutputFile file;
  if (file.Open(output.c_str())) {
    switch (ase::ExportModel(model, file)) {
      case ase::ExportOutcome::kWritten:
        if (file.Commit()) return 0;
        break;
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

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string output;
#ifdef ASE_WITH_PREVIEW
  cli::PreviewRequest preview;
#endif
  unsigned long importSeconds = 0;  // 0: by the file's size
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--formats") {
#ifdef ASE_WITH_IMPORT
      sceneimport::PrintReadableFormats(stdout);
#else
      std::puts("json");
#endif
      return 0;
    }
    if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) return UsageError("-o needs an output path");
      if (!output.empty()) return UsageError("more than one output path");
      output = argv[++i];
      if (output.empty()) return UsageError("the output path is empty");
    } else if (arg == "--time-limit") {
      if (i + 1 >= argc) return UsageError("--time-limit needs a number of seconds");
      char* end = nullptr;
      const char* value = argv[++i];
      importSeconds = std::strtoul(value, &end, 10);
      if (end == value || *end != '\0' || importSeconds == 0 || importSeconds > 1000000) {
        return UsageError("--time-limit takes a whole number of seconds from 1 to 1000000");
      }
#ifdef ASE_WITH_PREVIEW
    } else if (cli::IsPreviewOption(arg)) {
      if (i + 1 >= argc) return UsageError((arg + " needs a value").c_str());
      const std::string problem = cli::TakePreviewOption(arg, argv[++i], preview);
      if (!problem.empty()) return UsageError(problem.c_str());
#else
    } else if (arg == "--preview" || arg == "--preview-by" || arg == "--preview-size") {
      return UsageError((arg + ": this ase-export is built without the preview").c_str());
#endif
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError(("unknown option " + arg).c_str());
    } else if (input.empty()) {
      input = arg;
    } else {
      return UsageError("more than one input file");
    }
  }
  if (input.empty()) return UsageError("no input file");
  if (output.empty()) output = DefaultOutput(input);
#ifdef ASE_WITH_PREVIEW
  if (preview.optionSeen && preview.pngPath.empty()) {
    return UsageError("--preview-by and --preview-size need --preview");
  }
#endif

  // No longer a path than the plug-in's save dialog takes (256 chars with the NUL).
  if (output.size() >= MS_MAX_PATH) return Failure(output, "path longer than 255 characters");
  if (output == input || SameFile(input, output)) {
    return Failure(output, "the output path is the input file");
  }
#ifdef ASE_WITH_PREVIEW
  const std::string& png = preview.pngPath;
  if (!png.empty() && (png == input || SameFile(png, input))) {
    return Failure(png, "the preview path is the input file");
  }
#endif

  std::string error;
  ModelHandle model = nullptr;
  if (EndsWithIgnoringCase(input, ".json")) {
    model = memhost::LoadModelDescription(input, error);
  } else {
#ifdef ASE_WITH_IMPORT
    CapMemoryForImport(input);
    LimitImportTime(input, importSeconds);
    GuardImport(input);
    model = sceneimport::ImportForCommand(input, error);
    EndGuardImport();
    EndImportTimeLimit();
#else
    (void)importSeconds;
    error = "not a model description (.json); this ase-export is built without the import library";
#endif
  }
  if (model == nullptr) return Failure(input, error);

  const int written = WriteAseFile(model, input, output);
  msModel_Destroy(model);
  if (written != 0) return written;
#ifdef ASE_WITH_PREVIEW
  if (!png.empty()) {
    // Checked now that the output exists, whatever path spelled it.
    if (SameFile(png, output)) return Failure(png, "the preview path is the output file");
    std::string failedPath, reason;
    if (!preview::WritePreview(output, png, preview.options, failedPath, reason)) {
      return Failure(failedPath, reason);
    }
  }
#endif
  return 0;
}
