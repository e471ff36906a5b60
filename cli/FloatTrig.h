// The program's single-precision sine and cosine (FloatTrig.cpp), which
// replace the C library's sinf, cosf and sincosf in the whole program, the
// import library included, so that both platforms compute the same bits.
#ifndef CLI_FLOAT_TRIG_H
#define CLI_FLOAT_TRIG_H

namespace cli {

// sin(x) and cos(x) rounded to float, the same bits on every platform.
void FloatSinCos(float x, float* sine, float* cosine);

}  // namespace cli

#endif  // CLI_FLOAT_TRIG_H
