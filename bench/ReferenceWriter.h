// The plain way to write the same file: every line through one fprintf on a
// default-buffered stdio stream, reading the model through the same host
// functions. The benchmark's yardstick, and a second opinion on the export's
// text.
#ifndef BENCH_REFERENCE_WRITER_H
#define BENCH_REFERENCE_WRITER_H

#include "msModelLib.h"

namespace bench {

// Writes the ASE text of `model` to `path`. False when the file could not be
// opened or written.
bool WriteReferenceAse(ModelHandle model, const char* path);

}  // namespace bench

#endif  // BENCH_REFERENCE_WRITER_H
