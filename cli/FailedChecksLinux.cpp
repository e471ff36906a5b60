// The two ways code outside the C library stops a process on a check of its
// own: abort(), which the C++ library's std::terminate and the import
// library's own checks call, and assert()'s __assert_fail. The program
// defines both, so that the dynamic linker binds every shared library's
// calls to them here; each notes the failed check in the child's shared page
// (ChildPhase.h) and goes on to the C library's own. The C library's stops on
// a heap it found corrupted (and its other checks of memory: buffer
// overflows, a smashed stack) call its abort() from inside, not through
// these, and so note nothing: they are told apart as crashes.
//
// Linked into the program only, not into the library the tests link.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include "ChildPhase.h"

namespace {

using Abort = void (*)();
using AssertFail = void (*)(const char*, const char*, unsigned, const char*);

// The C library's own, found once at start, before any heap could be damaged.
const Abort libraryAbort = reinterpret_cast<Abort>(dlsym(RTLD_NEXT, "abort"));
const AssertFail libraryAssertFail =
    reinterpret_cast<AssertFail>(dlsym(RTLD_NEXT, "__assert_fail"));

[[noreturn]] void AbortAsTheLibraryWould() {
  if (libraryAbort != nullptr) libraryAbort();
  // Without the C library's: the same end by SIGABRT.
  signal(SIGABRT, SIG_DFL);
  raise(SIGABRT);
  _exit(127);
}

}  // namespace

extern "C" {

void abort() noexcept {
  cli::NoteFailedCheck();
  AbortAsTheLibraryWould();
}

void __assert_fail(const char* assertion, const char* file, unsigned line,
                   const char* function) noexcept {
  cli::NoteFailedCheck();
  if (libraryAssertFail != nullptr) libraryAssertFail(assertion, file, line, function);
  AbortAsTheLibraryWould();
}

}  // extern "C"
