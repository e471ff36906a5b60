#include "CommandImport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// nothing, and at most ten times a second after that.
class CommandProgress final : public ImportProgress {
 public:
  CommandProgress(const std::string& path, bool terminal, QuietLibrary& quiet,
                  void (*onStage)(const char*))
      : path_(path),
        terminal_(terminal),
        quiet_(quiet),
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
      // Appended piece by piece: GCC 12's mingw-w64 build warns falsely
      // (restrict) on " " + ....
      tail += ' ';
      tail += std::to_string(static_cast<int>(std::min(fraction, 1.0f) * 100.0f));
      tail += '%';
    }
    // Narrower than the terminal, so that it never wraps: a wrapped line
    // would leave rows behind that the next one does not clear. The
    // command's name before the text takes its columns too.
    const size_t prefix = Message("").size() - 1;
    const size_t columns = quiet_.Columns();
    quiet_.Write(StatusLine(common::FitToColumns("", common::ShownText(path_), tail,
                                                 columns > prefix ? columns - prefix : 1)));
  }

  // Takes the line away again, if one was shown.
  void Clear() {
    if (shown_) quiet_.Write(kClearLine);
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  const std::string& path_;
  const bool terminal_;
  QuietLibrary& quiet_;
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
                             const std::vector<std::string>& readRoots,
                             std::vector<std::string>* filesRead) {
  ImportNotes notes;
  const bool terminal = StderrIsTerminal();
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
