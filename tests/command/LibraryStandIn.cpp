// Loaded into ase-export by the tests (LD_PRELOAD) to stand in for the
// import library where it must misbehave in a way no small file makes it:
// ASE_TEST_LIBRARY_STAND_IN names how, in one or more of these words
// parted by commas. Without it, or for a name it does not know, every call
// goes on to the library itself.
//
//   heap-check    the library's reading frees a block twice, which the C
//                 library's heap check catches and aborts on
//   assert        the reading fails an assert()
//   abort         the reading calls abort(), as the library's own checks do
//   terminate     an exception leaves a function that throws none
//   memory        the reading allocates until its memory bound refuses, in a
//                 function that throws nothing
//   wait          the reading writes the process's id to the file that
//                 ASE_TEST_STAND_IN_PID_FILE names and waits for ever
//   slow-read     the reading begins only once 0.6 seconds have passed,
//                 so that an import runs long enough for its progress line
//   convert-loop  the material colours that this project's conversion asks
//                 the library for never come back (only when the program
//                 itself asks, not the library)
#undef NDEBUG
#include <dlfcn.h>
#include <unistd.h>

#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

bool Mode(const char* name) {
  const char* modes = std::getenv("ASE_TEST_LIBRARY_STAND_IN");
  const std::string list = "," + std::string(modes != nullptr ? modes : "") + ",";
  return list.find("," + std::string(name) + ",") != std::string::npos;
}

template <typename Function>
Function Library(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

char* volatile g_block;
volatile int g_forever = 1;

void FreeTwice() {
  g_block = static_cast<char*>(std::malloc(40));
  std::free(g_block);
  std::free(g_block);
}

[[gnu::noinline]] void Throw() { throw std::runtime_error("the stand-in's exception"); }

void ThrowFrom() noexcept { Throw(); }

void AllocateForEver() noexcept {
  for (;;) g_block = new char[size_t{1} << 26];
}

void WaitForEver() {
  const char* path = std::getenv("ASE_TEST_STAND_IN_PID_FILE");
  if (path != nullptr) {
    const std::string temporary = std::string(path) + ".part";
    if (std::FILE* file = std::fopen(temporary.c_str(), "w")) {
      std::fprintf(file, "%ld\n", static_cast<long>(getpid()));
      std::fclose(file);
      std::rename(temporary.c_str(), path);
    }
  }
  for (;;) pause();
}

}  // namespace

constexpr char kReadFile[] = "_ZN6Assimp8Importer8ReadFileEPKcj";

// Assimp::Importer::ReadFile(const char*, unsigned), `importer` its object.
extern "C" const void* StandInReadFile(void* importer, const char* path,
                                       unsigned flags) __asm__("_ZN6Assimp8Importer8ReadFileEPKcj");

extern "C" const void* StandInReadFile(void* importer, const char* path, unsigned flags) {
  if (Mode("heap-check")) FreeTwice();
  if (Mode("assert")) assert(g_block == reinterpret_cast<char*>(1) && "the stand-in's check");
  if (Mode("abort")) std::abort();
  if (Mode("terminate")) ThrowFrom();
  if (Mode("memory")) AllocateForEver();
  if (Mode("wait")) WaitForEver();
  if (Mode("slow-read")) std::this_thread::sleep_for(std::chrono::milliseconds(600));
  using ReadFile = const void* (*)(void*, const char*, unsigned);
  return Library<ReadFile>(kReadFile)(importer, path, flags);
}

extern "C" int aiGetMaterialColor(const void* material, const char* key, unsigned type,
                                  unsigned index, void* colour) {
  using GetColour = int (*)(const void*, const char*, unsigned, unsigned, void*);
  const GetColour library = Library<GetColour>("aiGetMaterialColor");
  if (Mode("convert-loop")) {
    Dl_info caller{}, own{};
    if (dladdr(__builtin_return_address(0), &caller) != 0 &&
        dladdr(reinterpret_cast<void*>(library), &own) != 0 && caller.dli_fbase != own.dli_fbase) {
      while (g_forever != 0) {
      }
    }
  }
  return library(material, key, type, index, colour);
}
