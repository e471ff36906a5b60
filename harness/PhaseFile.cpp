#include "PhaseFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "ChildPhase.h"

namespace fuzzing {

namespace {

// The file mapped shared, so that the phase stored last is in it however
// the process ends; null without one.
volatile cli::Phase* MapNamedFile() {
  const char* path = std::getenv("ASE_FUZZ_PHASE_FILE");
  if (path == nullptr || *path == '\0') return nullptr;
  const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  void* page = MAP_FAILED;
  if (ftruncate(fd, sizeof(cli::Phase)) == 0) {
    page = mmap(nullptr, sizeof(cli::Phase), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  close(fd);
  return page == MAP_FAILED ? nullptr : static_cast<volatile cli::Phase*>(page);
}

}  // namespace

void MarkPhasesInNamedFile() {
  static volatile cli::Phase* const page = MapNamedFile();
  cli::SetPhaseSlot(page);
}

}  // namespace fuzzing
