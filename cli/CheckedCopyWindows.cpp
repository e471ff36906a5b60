// The one checked copy Cairo's build calls (it turns on _FORTIFY_SOURCE):
// __memcpy_chk, defined by the program itself. GCC's libssp has it too, but
// linking libssp links its stack-guard setup as well, which asks ADVAPI32
// for random bytes when every process starts. Under Wine that loads
// crypt32, rsaenh, user32 and gdi32 with its fonts, some 28 ms for each
// process of a run; nothing in the program uses the stack guard.
//
// A copy larger than its destination ends the process as libssp ends it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void* __memcpy_chk(void* destination, const void* source, size_t length, size_t room) {
  if (length > room) {
    std::fputs("*** buffer overflow detected ***: terminated\n", stderr);
    std::abort();
  }
  return std::memcpy(destination, source, length);
}
