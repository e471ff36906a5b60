#include "CommandImport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Messages.h"
#include "QuietLibrary.h"
#include "SceneImport.h"
#include "ShownText.h"
#include "TextFit.h"

namespace cli {
namespace {

using sceneimport::ImportNotes;
using sceneimport::ImportProgress;
using sceneimport::UpAxis;

// Whether `stage` runs the library's code (see sceneimport::ImportProgress).
bool IsLibraryStage(const char* stage) {
  return std::strcmp(stage, "pruning") != 0 && std::strcmp(stage, "converting") != 0;
}

// Tells `onStage` and `quiet` of each new stage and, on a terminal,
// rewrites one line there (through `quiet`, past the library's silence) with the stage and
// its percentage. Quiet for the first half second, so quick imports show
// nothing, and at most ten times a second after that. A step of the library
// can run for long without a word (its normals of millions of triangles), so
// on a terminal a thread of its own draws the line again each second that
// no report came, with the seconds the stage has run: the line moves while
// the library works.
class CommandProgress final : public ImportProgress {
 public:
  CommandProgress(const std::string& path, bool terminal, QuietLibrary& quiet,
                  void (*onStage)(const char*))
      : path_(path),
        terminal_(terminal),
        quiet_(quiet),
        onStage_(onStage),
        start_(Clock::now()),
        lastShown_(start_),
        stageStart_(start_) {
    if (terminal_) ticker_ = std::thread([this] { Tick(); });
  }

  ~CommandProgress() { StopTicker(); }

  void Report(const char* stage, float fraction) override {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (lastStage_ == nullptr || std::strcmp(stage, lastStage_) != 0) {
      quiet_.Quiet(IsLibraryStage(stage));
      if (onStage_ != nullptr) onStage_(stage);
      stageStart_ = Clock::now();
    }
    lastStage_ = stage;
    fraction_ = fraction;
    if (!Shows(stage)) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500)) return;
    if (shown_ && now - lastShown_ < std::chrono::milliseconds(100)) return;
    Draw(now);
  }

  // Takes the line away again, if one was shown.
  void Clear() {
    StopTicker();
    if (shown_) quiet_.Write(kClearLine);
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Pruning and releasing are quick, and no stage of the file's reading.
  bool Shows(const char* stage) const {
    return terminal_ && std::strcmp(stage, "pruning") != 0 && std::strcmp(stage, "releasing") != 0;
  }

  // Draws the line for the stage and fraction last reported, with the
  // seconds the stage has run once it has run for one. Under `mutex_`.
  void Draw(Clock::time_point now) {
    lastShown_ = now;
    shown_ = true;
    std::string tail = std::string(": ") + lastStage_;
    if (fraction_ >= 0.0f) {
      // Appended piece by piece: GCC 12's mingw-w64 build warns falsely
      // (restrict) on " " + ....
      tail += ' ';
      tail += std::to_string(static_cast<int>(std::min(fraction_, 1.0f) * 100.0f));
      tail += '%';
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now - stageStart_).count();
    if (seconds >= 1) {
      tail += " (";
      tail += std::to_string(seconds);
      tail += " s)";
    }
    // Narrower than the terminal, so that it never wraps: a wrapped line
    // would leave rows behind that the next one does not clear. The
    // command's name before the text takes its columns too.
    const size_t prefix = Message("").size() - 1;
    const size_t columns = quiet_.Columns();
    quiet_.Write(StatusLine(common::FitToColumns("", common::ShownText(path_), tail,
                                                 columns > prefix ? columns - prefix : 1)));
  }

  // The ticker's thread: each second without a report, the line again.
  void Tick() {
    KeepSignalsFromThisThread();
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stopping_) {
      wake_.wait_for(hold, std::chrono::milliseconds(250));
      if (stopping_ || lastStage_ == nullptr || !Shows(lastStage_)) continue;
      const Clock::time_point now = Clock::now();
      if (now - start_ < std::chrono::milliseconds(500)) continue;
      if (now - lastShown_ >= std::chrono::seconds(1)) Draw(now);
    }
  }

  void StopTicker() {
    if (!ticker_.joinable()) return;
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    ticker_.join();
  }

  const std::string& path_;
  const bool terminal_;
  QuietLibrary& quiet_;
  void (*const onStage_)(const char*);
  const char* lastStage_ = nullptr;
  float fraction_ = -1.0f;
  const Clock::time_point start_;
  Clock::time_point lastShown_;
  Clock::time_point stageStart_;
  bool shown_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread ticker_;
};

}  // namespace

ModelHandle ImportForCommand(const std::string& path, std::string& error,
                             std::vector<sceneimport::EmbeddedTexture>& textures,
                             void (*onStage)(const char* stage), UpAxis up,
                             const std::vector<std::string>& readRoots,
                             const sceneimport::CreaseRule& crease,
                             std::vector<std::string>* filesRead) {
  ImportNotes notes;
  const bool terminal = StderrIsTerminal();
  ModelHandle model;
  {
    QuietLibrary quiet;
    // The library reads first.
    quiet.Quiet(true);
    CommandProgress progress(path, terminal, quiet, onStage);
    model = sceneimport::ImportSceneFile(path, notes, error, &progress, up, readRoots, crease);
    progress.Clear();
  }
  for (const std::string& line : model != nullptr ? notes.Summary() : notes.RefusalLines()) {
    Print(FileWarning(path, line));
  }
  if (model != nullptr) textures = std::move(notes.embeddedTextures);
  if (filesRead != nullptr) *filesRead = std::move(notes.filesRead);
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
