#include "CommandImport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Messages.h"
#include "SceneImport.h"

namespace cli {
namespace {

using sceneimport::ImportNotes;
using sceneimport::ImportProgress;
using sceneimport::UpAxis;

#if defined(__SANITIZE_ADDRESS__)
#define ASE_EXPORT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASE_EXPORT_UNDER_ASAN 1
#endif
#endif

// While the import runs, what the library's code writes to stderr (a failed
// check's words, the C library's on a heap the library corrupted) goes
// nowhere, so that a file gives the one line the command says about it; the
// progress line reaches stderr through a copy of its descriptor. Builds
// under AddressSanitizer keep the sanitizer's reports.
class QuietLibrary {
 public:
  QuietLibrary() {
    std::fflush(stderr);
#ifndef ASE_EXPORT_UNDER_ASAN
    // The C library's fatal messages go to stderr, not to the terminal.
    setenv("LIBC_FATAL_STDERR_", "1", 1);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0 && dup2(null, STDERR_FILENO) == STDERR_FILENO) quiet_ = true;
    if (null >= 0) close(null);
#endif
  }
  ~QuietLibrary() {
    std::fflush(stderr);
    if (quiet_) dup2(saved_, STDERR_FILENO);
    if (saved_ >= 0) close(saved_);
  }
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

  // Where the command's own words go meanwhile.
  int Descriptor() const { return quiet_ ? saved_ : STDERR_FILENO; }

 private:
  int saved_ = -1;
  bool quiet_ = false;
};

void WriteTo(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Tells `onStage` of each new stage and, on a terminal, rewrites one line
// there (through `fd`) with the stage and its percentage. Quiet for the
// first half second, so quick imports show nothing, and at most ten times a
// second after that.
class CommandProgress final : public ImportProgress {
 public:
  CommandProgress(const std::string& path, bool terminal, int fd, void (*onStage)(const char*))
      : path_(path),
        terminal_(terminal),
        fd_(fd),
        onStage_(onStage),
        start_(Clock::now()),
        lastShown_(start_) {}

  void Report(const char* stage, float fraction) override {
    if (onStage_ != nullptr && (lastStage_ == nullptr || std::strcmp(stage, lastStage_) != 0)) {
      onStage_(stage);
    }
    lastStage_ = stage;
    // Pruning and releasing are quick, and no stage of the file's reading.
    if (!terminal_ || std::strcmp(stage, "pruning") == 0 || std::strcmp(stage, "releasing") == 0) {
      return;
    }
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500)) return;
    if (shown_ && now - lastShown_ < std::chrono::milliseconds(100)) return;
    lastShown_ = now;
    shown_ = true;
    if (fraction >= 0.0f) {
      const int percent = static_cast<int>(std::min(fraction, 1.0f) * 100.0f);
      WriteTo(fd_, StatusLine(path_ + ": " + stage + " " + std::to_string(percent) + "%"));
    } else {
      WriteTo(fd_, StatusLine(path_ + ": " + stage));
    }
  }

  // Takes the line away again, if one was shown.
  void Clear() {
    if (shown_) WriteTo(fd_, kClearLine);
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  const std::string& path_;
  const bool terminal_;
  const int fd_;
  void (*const onStage_)(const char*);
  const char* lastStage_ = nullptr;
  const Clock::time_point start_;
  Clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace

ModelHandle ImportForCommand(const std::string& path, std::string& error,
                             void (*onStage)(const char* stage), UpAxis up,
                             const std::vector<std::string>& readRoots) {
  ImportNotes notes;
  const bool terminal = isatty(STDERR_FILENO) == 1;
  ModelHandle model;
  {
    const QuietLibrary quiet;
    if (terminal || onStage != nullptr) {
      CommandProgress progress(path, terminal, quiet.Descriptor(), onStage);
      model = sceneimport::ImportSceneFile(path, notes, error, &progress, up, readRoots);
      progress.Clear();
    } else {
      model = sceneimport::ImportSceneFile(path, notes, error, nullptr, up, readRoots);
    }
  }
  for (const std::string& line : model != nullptr ? notes.Summary() : notes.RefusalLines()) {
    Print(FileWarning(path, line));
  }
  return model;
}

void PrintReadableFormats(std::FILE* out) {
  std::vector<std::string> extensions = sceneimport::ReadableExtensions();
  extensions.push_back("json");
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  for (const std::string& extension : extensions) std::fprintf(out, "%s\n", extension.c_str());
}

}  // namespace cli
