// The probe's stand-in for a library the project does not build: built
// without the sanitizers, as such a library is, it fails where it is told to.
#include <cstdio>
#include <cstdlib>

extern "C" {

// Set by the probe to an address nothing is mapped at.
volatile int* volatile g_probeWild;

void ProbeLibraryAbort() {
  std::fputs("probe library: a check of its own failed\n", stderr);
  std::abort();
}

void ProbeLibraryWildWrite() { *g_probeWild = 1; }
}
