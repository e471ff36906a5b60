// sincosf of the program: mingw-w64's runtime defines it in one object with
// sincos, which the import library also calls, so the program is linked with
// --wrap=sincosf and every call to sincosf comes here.
#include "FloatTrig.h"

extern "C" void __wrap_sincosf(float x, float* sine, float* cosine) {
  cli::FloatSinCos(x, sine, cosine);
}
