#include "CommandImport.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "Messages.h"
#include "SceneImport.h"
#include "TextFit.h"

namespace cli {
namespace {

using sceneimport::ImportNotes;
using sceneimport::ImportProgress;
using sceneimport::UpAxis;

// The width of the terminal on stderr, 80 where it says none.
size_t Columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Tells `onStage` of each new stage and, on a terminal, rewrites one line
// there with the stage and its percentage. Quiet for the first half second,
// so quick imports show nothing, and at most ten times a second after that.
class CommandProgress final : public ImportProgress {
 public:
  CommandProgress(const std::string& path, bool terminal, void (*onStage)(const char*))
      : path_(path),
        terminal_(terminal),
        onStage_(onStage),
        start_(Clock::now()),
        lastShown_(start_) {}

  void Report(const char* stage, float fraction) override {
    if (onStage_ != nullptr && (lastStage_ == nullptr || std::strcmp(stage, lastStage_) != 0)) {
      onStage_(stage);
    }
    lastStage_ = stage;
    if (!terminal_) return;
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
    const size_t columns = Columns();
    Print(
        StatusLine(common::FitToColumns("", path_, tail, columns > prefix ? columns - prefix : 1)));
    std::fflush(stderr);
  }

  // Takes the line away again, if one was shown.
  void Clear() {
    if (shown_) Print(kClearLine);
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  const std::string& path_;
  const bool terminal_;
  void (*const onStage_)(const char*);
  const char* lastStage_ = nullptr;
  const Clock::time_point start_;
  Clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace

ModelHandle ImportForCommand(const std::string& path, std::string& error,
                             void (*onStage)(const char* stage), UpAxis up) {
  ImportNotes notes;
  const bool terminal = isatty(STDERR_FILENO) == 1;
  ModelHandle model;
  if (terminal || onStage != nullptr) {
    CommandProgress progress(path, terminal, onStage);
    model = sceneimport::ImportSceneFile(path, notes, error, &progress, up);
    progress.Clear();
  } else {
    model = sceneimport::ImportSceneFile(path, notes, error, nullptr, up);
  }
  if (model != nullptr) {
    for (const std::string& line : notes.Summary()) {
      Print(FileWarning(path, line));
    }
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
