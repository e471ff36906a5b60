// An output sink that keeps the bytes in memory, for callers that want the
// file's text rather than a file: ExportModel(model, sink), then sink.text.
#ifndef ASE_STRING_SINK_H
#define ASE_STRING_SINK_H

#include <cstddef>
#include <string>

#include "LineWriter.h"

namespace ase {

class StringSink final : public OutputSink {
 public:
  // Appends `data` to `text`. False, with `text` as it was, when the memory
  // for it cannot be had; the writer's error is then sticky as for a file.
  bool Write(const char* data, size_t size) override;

  std::string text;  // every byte written so far, the caller's to take
};

}  // namespace ase

#endif  // ASE_STRING_SINK_H
