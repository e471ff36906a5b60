#include <limits.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "Counted.h"
#include "Messages.h"
#include "PathNames.h"
#include "Stopping.h"
#include "Watch.h"

namespace cli {

struct FileWatch::State {
  int fd = -1;
  // Each folder watched, by its watch, with the files of it: a file's name
  // in it, and its index.
  std::map<int, std::multimap<std::string, size_t>> folders;
};

FileWatch::FileWatch() : state_(new State) {}

FileWatch::~FileWatch() {
  if (state_->fd >= 0) close(state_->fd);
  delete state_;
}

bool FileWatch::Watch(const std::vector<std::string>& files, std::string& reason) {
  // One queue for the whole watch: a change made while a file is converted
  // waits in it for the next Wait.
  if (state_->fd < 0) state_->fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (state_->fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  std::map<int, std::multimap<std::string, size_t>> before;
  before.swap(state_->folders);
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t start = common::NameStart(files[i]);
    const std::string folder = start == 0 ? "." : files[i].substr(0, start);
    // The changes that make a file read differently: written, closed after
    // writing, renamed or made there, removed, or its times set.
    const int watch = inotify_add_watch(
        state_->fd, folder.c_str(),
        IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB | IN_ONLYDIR);
    if (watch < 0) {
      reason = folder + ": " + std::strerror(errno);
      return false;
    }
    // The same folder however spelled is one watch.
    state_->folders[watch].emplace(files[i].substr(start), i);
  }
  for (const auto& folder : before) {
    if (state_->folders.count(folder.first) == 0) inotify_rm_watch(state_->fd, folder.first);
  }
  return true;
}

int FileWatch::Wait(int settleMs, std::vector<size_t>& changed, std::string& reason) {
  using Clock = std::chrono::steady_clock;
  std::set<size_t> seen;
  Clock::time_point last;
  for (;;) {
    int timeout = -1;
    if (!seen.empty()) {
      const auto since =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last).count();
      if (since >= settleMs) break;
      timeout = settleMs - static_cast<int>(since);
    }
    pollfd fds[2] = {{state_->fd, POLLIN, 0}, {StopSignalDescriptor(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (CaughtStopSignal() != 0) {
      changed.clear();
      return CaughtStopSignal();
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return -1;
    }
    if (ready == 0 || (fds[0].revents & POLLIN) == 0) continue;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    const ssize_t n = read(state_->fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      reason = std::strerror(errno);
      return -1;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = state_->folders.find(event->wd);
      if (folder == state_->folders.end() || event->len == 0) continue;
      const auto files = folder->second.equal_range(event->name);
      for (auto file = files.first; file != files.second; ++file) {
        seen.insert(file->second);
        last = Clock::now();
      }
    }
  }
  changed.assign(seen.begin(), seen.end());
  return 0;
}

void EndWatchByStop(int stop, size_t written) {
  Print(Message(std::string("stopped by a signal (") + strsignal(stop) + "); " +
                common::Counted(written, "file", "files") + " written before the stop"));
  std::fflush(stderr);
  EndBySignal(stop);
}

}  // namespace cli
