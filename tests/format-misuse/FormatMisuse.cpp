// Calls of LineWriter::Format that must not compile, one per MISUSE value;
// MISUSE 0 is a correct call, which must. See format-misuse.sh.
#include "LineWriter.h"

void Write(ase::LineWriter& out) {
  const float single = 0.5f;
  const unsigned count = 3;
  const char* name = "Rock";
#if MISUSE == 0
  out.Format<"%d %f %s %%\n">(1, 0.5, name);
  (void)single;
  (void)count;
#elif MISUSE == 1
  out.Format<"%d %d\n">(1);
#elif MISUSE == 2
  out.Format<"%d\n">(1, 2);
#elif MISUSE == 3
  out.Format<"%f\n">(1);
#elif MISUSE == 4
  out.Format<"%f\n">(single);
#elif MISUSE == 5
  out.Format<"%d\n">(1.0);
#elif MISUSE == 6
  out.Format<"%d\n">(name);
#elif MISUSE == 7
  out.Format<"%d\n">(count);
#elif MISUSE == 8
  out.Format<"%s\n">(7);
#elif MISUSE == 9
  out.Format<"%x\n">(1);
#elif MISUSE == 10
  out.Format<"50%">();
#elif MISUSE == 11
  out.Format<"a\0%d">(1);
#endif
}
