#include "StageTimes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace cli {
namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

StageTimes::StageTimes(std::string input) : input_(std::move(input)) {
  const char* path = std::getenv("ASE_EXPORT_STAGE_TIMES");
  if (path != nullptr) path_ = path;
}

StageTimes::~StageTimes() {
  if (path_.empty()) return;
  End();
  // One write of all the lines, appended: conversions running side by side
  // do not mix their lines.
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  size_t done = 0;
  while (done < lines_.size()) {
    const ssize_t n = write(fd, lines_.data() + done, lines_.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void StageTimes::Begin(const char* stage) {
  if (path_.empty() || (stage_ != nullptr && std::strcmp(stage_, stage) == 0)) return;
  End();
  stage_ = stage;
  stageCpu_ = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  stageWall_ = Seconds(CLOCK_MONOTONIC);
}

void StageTimes::End() {
  if (stage_ == nullptr) return;
  char times[64];
  std::snprintf(times, sizeof times, "\t%.6f\t%.6f\n",
                Seconds(CLOCK_PROCESS_CPUTIME_ID) - stageCpu_,
                Seconds(CLOCK_MONOTONIC) - stageWall_);
  lines_ += input_ + "\t" + stage_ + times;
  stage_ = nullptr;
}

}  // namespace cli
