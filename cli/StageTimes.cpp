/*
 * Measures the processor and wall time of one input's stages, one at a time. Begin closes the
 * running stage and starts the next, End adds a tab-separated line for the log and a short phrase
 * for Shown, and the destructor appends the lines to the file the environment variable names.
 */
#include "StageTimes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Files.h"

namespace cli {
namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

StageTimes::StageTimes(std::string input, bool shown) : input_(std::move(input)) {
  const char* path = std::getenv("ASE_EXPORT_STAGE_TIMES");
  if (path != nullptr) path_ = path;
  measured_ = shown || !path_.empty();
}

StageTimes::~StageTimes() {
  if (path_.empty()) return;
  End();
  // One write of all the lines, appended: conversions running side by side
  // do not mix their lines.
  std::FILE* file = common::OpenFile(path_, "ab");
  if (file == nullptr) return;
  // Unbuffered: the lines go in one write.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::fwrite(lines_.data(), 1, lines_.size(), file);
  std::fclose(file);
}

void StageTimes::Begin(const char* stage) {
  // Beginning the running stage again lets its clocks run on. Only the pointer is kept, so the
  // name must live until the stage ends, as a literal does.
  if (!measured_ || (stage_ != nullptr && std::strcmp(stage_, stage) == 0)) return;
  End();
  stage_ = stage;
  stageCpu_ = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  stageWall_ = Seconds(CLOCK_MONOTONIC);
}

void StageTimes::End() {
  if (stage_ == nullptr) return;
  char times[64];
  const double wall = Seconds(CLOCK_MONOTONIC) - stageWall_;
  // Processor seconds come first, then wall seconds.
  std::snprintf(times, sizeof times, "\t%.6f\t%.6f\n",
                Seconds(CLOCK_PROCESS_CPUTIME_ID) - stageCpu_, wall);
  lines_ += input_ + "\t" + stage_ + times;
  std::snprintf(times, sizeof times, " %.3f s", wall);
  shown_ += (shown_.empty() ? "" : ", ") + std::string(stage_) + times;
  stage_ = nullptr;
}

// Leaves out a stage that is still running; End must come first.
std::string StageTimes::Shown() const { return shown_; }

}  // namespace cli
