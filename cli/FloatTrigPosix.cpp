// sincosf of the program: the executable's definition comes before the C
// library's for the shared import library too.
#include "FloatTrig.h"

extern "C" void sincosf(float x, float* sine, float* cosine) { cli::FloatSinCos(x, sine, cosine); }
