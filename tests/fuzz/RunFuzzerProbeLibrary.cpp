// The probe's stand-in for a library the project does not build: built
// without the sanitizers, as such a library is, it fails where it is told to.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

// Set by the probe to an address nothing is mapped at.
volatile int* volatile g_probeWild;

void ProbeLibraryAbort() {
  std::fputs("probe library: a check of its own failed\n", stderr);
  std::abort();
}

void ProbeLibraryWildWrite() { *g_probeWild = 1; }

// The text compared with, out of the compiler's sight.
const char* volatile g_probeText = "seedseedseedseed";

// Compares a block of four bytes, without an end, as a text: the C
// library's strncmp (the sanitizer's, in the probe) reads past the block.
int ProbeLibraryOverread() {
  char* block = static_cast<char*>(std::malloc(4));
  std::memcpy(block, "seed", 4);
  const int order = std::strncmp(block, g_probeText, 16);
  std::free(block);
  return order;
}
}
