#include "CommandImport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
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
#include "ShownText.h"
#include "TextFit.h"

namespace cli {
namespace {

using sceneimport::ImportNotes;
using sceneimport::ImportProgress;
using sceneimport::UpAxis;

// The width of the terminal on `fd`, 80 where it says none.
size_t Columns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// While the library's code runs, what it writes to stderr (a failed check's
// words, the C library's on a heap the library corrupted) goes nowhere, so
// that a file gives the one line the command says about it. This project's
// own stages keep stderr (a sanitizer's report among what they write), and
// the progress line reaches it through a copy of its descriptor.
class QuietLibrary {
 public:
  QuietLibrary() {
    // The C library's fatal messages go to stderr, not to the terminal.
    setenv("LIBC_FATAL_STDERR_", "1", 1);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    null_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  ~QuietLibrary() {
    Quiet(false);
    if (saved_ >= 0) close(saved_);
    if (null_ >= 0) close(null_);
  }
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

  // Sends stderr nowhere (`quiet`) or back where it went.
  void Quiet(bool quiet) {
    if (saved_ < 0 || null_ < 0 || quiet == quiet_) return;
    std::fflush(stderr);
    if (dup2(quiet ? null_ : saved_, STDERR_FILENO) == STDERR_FILENO) quiet_ = quiet;
  }

  // Where the command's own words go meanwhile.
  int Descriptor() const { return saved_ >= 0 ? saved_ : STDERR_FILENO; }

 private:
  int saved_ = -1;
  int null_ = -1;
  bool quiet_ = false;
};

// Whether `stage` runs the library's code (see sceneimport::ImportProgress).
bool IsLibraryStage(const char* stage) {
  return std::strcmp(stage, "pruning") != 0 && std::strcmp(stage, "converting") != 0;
}

void WriteTo(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Tells `onStage` and `quiet` of each new stage and, on a terminal,
// rewrites one line there (through `quiet`'s descriptor) with the stage and
// its percentage. Quiet for the first half second, so quick imports show
// nothing, and at most ten times a second after that.
class CommandProgress final : public ImportProgress {
 public:
  CommandProgress(const std::string& path, bool terminal, QuietLibrary& quiet,
                  void (*onStage)(const char*))
      : path_(path),
        terminal_(terminal),
        quiet_(quiet),
        fd_(quiet.Descriptor()),
        onStage_(onStage),
        start_(Clock::now()),
        lastShown_(start_) {}

  void Report(const char* stage, float fraction) override {
    if (lastStage_ == nullptr || std::strcmp(stage, lastStage_) != 0) {
      quiet_.Quiet(IsLibraryStage(stage));
      if (onStage_ != nullptr) onStage_(stage);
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
    std::string tail = std::string(": ") + stage;
    if (fraction >= 0.0f) {
      tail += " " + std::to_string(static_cast<int>(std::min(fraction, 1.0f) * 100.0f)) + "%";
    }
    // Narrower than the terminal, so that it never wraps: a wrapped line
    // would leave rows behind that the next one does not clear. The
    // command's name before the text takes its columns too.
    const size_t prefix = Message("").size() - 1;
    const size_t columns = Columns(fd_);
    WriteTo(fd_, StatusLine(common::FitToColumns("", common::ShownText(path_), tail,
                                                 columns > prefix ? columns - prefix : 1)));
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
  QuietLibrary& quiet_;
  const int fd_;
  void (*const onStage_)(const char*);
  const char* lastStage_ = nullptr;
  const Clock::time_point start_;
  Clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace

ModelHandle ImportForCommand(const std::string& path, std::string& error,
                             std::vector<sceneimport::EmbeddedTexture>& textures,
                             void (*onStage)(const char* stage), UpAxis up,
                             const std::vector<std::string>& readRoots) {
  ImportNotes notes;
  const bool terminal = isatty(STDERR_FILENO) == 1;
  ModelHandle model;
  {
    QuietLibrary quiet;
    // The library reads first.
    quiet.Quiet(true);
    CommandProgress progress(path, terminal, quiet, onStage);
    model = sceneimport::ImportSceneFile(path, notes, error, &progress, up, readRoots);
    progress.Clear();
  }
  for (const std::string& line : model != nullptr ? notes.Summary() : notes.RefusalLines()) {
    Print(FileWarning(path, line));
  }
  if (model != nullptr) textures = std::move(notes.embeddedTextures);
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
