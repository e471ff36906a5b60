/*
 * Runs the export through its UI interface with no user present: a scripted UI supplies the path,
 * and allocations are counted around the RunExport call alone.
 */
#include "ExportRun.h"

#include <cstring>

#include "AllocationCounter.h"
#include "AseExport.h"

namespace bench {
namespace {

// Answers the save dialog with a fixed path; remembers whether a message was
// shown. Allocates nothing.
class PathUi final : public ase::ExportUi {
 public:
  explicit PathUi(const char* path) : path_(path) {}

  bool AskTargetPath(char* path, int capacity) override {
    const size_t n = std::strlen(path_);
    // The terminator needs a byte too: with capacity 10, a 9-character path fits and a
    // 10-character one is refused.
    if (n >= static_cast<size_t>(capacity)) return false;
    std::memcpy(path, path_, n + 1);
    return true;
  }
  void ShowMessage(const ase::UiMessage&) override { messageShown_ = true; }

  bool MessageShown() const { return messageShown_; }

 private:
  const char* path_;
  bool messageShown_ = false;
};

}  // namespace

ExportResult ExportToFile(ModelHandle model, const char* path) {
  PathUi ui(path);
  ExportResult result;
  bench_StartCountingAllocations();
  const int status = ase::RunExport(model, ui);
  result.allocations = bench_StopCountingAllocations();
  // Status 0 is not enough, since a message shown during the run also counts as failure.
  result.written = status == 0 && !ui.MessageShown();
  return result;
}

}  // namespace bench
