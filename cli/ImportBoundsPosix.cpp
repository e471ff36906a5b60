/*
 * Lowers the process's limits on core size, address space and processor time, then installs a new
 * handler and default signal actions, saving what each replaced. The destructor puts the saved
 * state back, so the object must live exactly as long as the import. All of this state belongs to
 * the whole process, so two such objects may nest but not overlap.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <iterator>
#include <new>

#include "ChildPhase.h"
#include "ImportBounds.h"

#if defined(__SANITIZE_ADDRESS__)
#define ASE_EXPORT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASE_EXPORT_UNDER_ASAN 1
#endif
#endif

namespace cli {

namespace {

constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXCPU};

struct Saved {
  int resource = 0;
  struct rlimit before {};
  bool lowered = false;
};

// Moves the soft limit alone, since an unprivileged process could not raise a lowered hard limit
// again. A limit already as tight stays, and `lowered` is then false, so the destructor skips it.
void Lower(int resource, rlim_t value, Saved& saved) {
  saved.resource = resource;
  if (getrlimit(resource, &saved.before) != 0) return;
  if (saved.before.rlim_cur != RLIM_INFINITY && saved.before.rlim_cur <= value) return;
  struct rlimit limit = saved.before;
  limit.rlim_cur = value;
  saved.lowered = setrlimit(resource, &limit) == 0;
}

// An allocation refused under the bound is the file's: noted for the
// parent before it fails as it would have, whatever then ends the child.
void NoteRefusedAllocation() {
  NoteOutOfMemory(true);
  // Returning instead would make operator new try the allocation again, without end.
  throw std::bad_alloc();
}

}  // namespace

struct ImportBounds::Before {
  Saved core, memory, time;
  struct sigaction actions[std::size(kSignals)];
  std::new_handler newHandler = nullptr;
};

ImportBounds::ImportBounds(const std::string& input, unsigned long seconds)
    : before_(std::make_unique<Before>()) {
  Lower(RLIMIT_CORE, 0, before_->core);
#ifndef ASE_EXPORT_UNDER_ASAN
  struct stat status;
  if (stat(input.c_str(), &status) == 0 && status.st_size >= 0) {
    // 2 GiB plus 256 bytes for each byte of the file: 1 MiB gives 2.25 GiB.
    Lower(RLIMIT_AS, (rlim_t{2} << 30) + rlim_t{256} * static_cast<rlim_t>(status.st_size),
          before_->memory);
  }
#else
  (void)input;
#endif
  // The system counts this from the start of the process, not from here.
  Lower(RLIMIT_CPU, seconds, before_->time);
  before_->newHandler = std::set_new_handler(NoteRefusedAllocation);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &before_->actions[i]);
  }
}

ImportBounds::~ImportBounds() {
  // The import came back: whatever it was refused, it dealt with.
  NoteOutOfMemory(false);
  std::set_new_handler(before_->newHandler);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &before_->actions[i], nullptr);
  }
  for (const Saved* saved : {&before_->core, &before_->memory, &before_->time}) {
    if (saved->lowered) setrlimit(saved->resource, &saved->before);
  }
}

}  // namespace cli
