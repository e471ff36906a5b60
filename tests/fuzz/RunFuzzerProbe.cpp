// A fuzz target that fails, on every input, the way FUZZ_PROBE names:
// run-fuzzer-test.sh uses it to check which failures run-fuzzer.sh passes
// over and which it reports. Its calls into the probe's library mark the
// library's phase, as the import fuzzer marks the import library's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ChildPhase.h"
#include "PhaseFile.h"

extern "C" {
extern volatile int* volatile g_probeWild;
void ProbeLibraryAbort();
void ProbeLibraryWildWrite();
int ProbeLibraryOverread();
}

namespace {

// Runs `call` in the library's phase.
template <typename Call>
void InLibrary(Call call) {
  cli::MarkPhase(cli::kImportLibrary);
  call();
  cli::MarkPhase(cli::kOwnCode);
}

}  // namespace

// Keeps the blocks from being optimised away.
char* volatile g_block;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* probe = std::getenv("FUZZ_PROBE");
  if (probe == nullptr || size == 0) return 0;
  fuzzing::MarkPhasesInNamedFile();
  if (std::strcmp(probe, "huge-allocation") == 0) {
    // More than the sanitizer's allocator serves on any machine, as a file
    // claiming billions of elements asks of the import library.
    volatile size_t bytes = size_t{1} << 41;
    g_block = new char[bytes];
    g_block[0] = static_cast<char>(data[0]);
    delete[] g_block;
  } else if (std::strcmp(probe, "abort") == 0) {
    std::abort();
  } else if (std::strcmp(probe, "library-abort") == 0) {
    InLibrary(ProbeLibraryAbort);
  } else if (std::strcmp(probe, "library-wild-write") == 0) {
    g_probeWild = reinterpret_cast<int*>(uintptr_t{16});
    InLibrary(ProbeLibraryWildWrite);
  } else if (std::strcmp(probe, "library-overread") == 0) {
    // Caught in the sanitizer's strncmp, a frame of the probe's own
    // program, called from the library.
    InLibrary(ProbeLibraryOverread);
  } else if (std::strcmp(probe, "overflow") == 0) {
    g_block = new char[size];
    g_block[size] = static_cast<char>(data[0]);  // one past the end
    delete[] g_block;
  }
  return 0;
}
