#include "LineWriter.h"

#include <cstring>

#include "NumberFormat.h"

namespace ase {

void LineWriter::Drain() {
  if (used_ == 0) return;
  if (!failed_ && !sink_.Write(buffer_, used_)) failed_ = true;
  used_ = 0;
}

bool LineWriter::Flush() {
  Drain();
  return !failed_;
}

void LineWriter::Append(const char* text, size_t size) {
  while (size > 0) {
    if (used_ == kBufferSize) Drain();
    const size_t room = kBufferSize - used_;
    const size_t n = size < room ? size : room;
    std::memcpy(buffer_ + used_, text, n);
    used_ += n;
    text += n;
    size -= n;
  }
}

void LineWriter::FormatList(const char* format, const FormatArg* args, size_t count) {
  size_t next = 0;
  const char* p = format;
  for (;;) {
    const char* run = p;
    while (*p != '\0' && *p != '%') ++p;
    Append(run, static_cast<size_t>(p - run));
    if (*p == '\0') break;
    const char conversion = p[1];
    p += conversion == '\0' ? 1 : 2;
    if (conversion == '%') {
      Append("%", 1);
      continue;
    }
    const FormatArg* arg = next < count ? &args[next++] : nullptr;
    if (conversion == 'd' && arg != nullptr && arg->kind == FormatArg::Kind::Int) {
      Reserve(kMaxIntLength);
      used_ = static_cast<size_t>(FormatInt(buffer_ + used_, arg->intValue) - buffer_);
    } else if (conversion == 'f' && arg != nullptr && arg->kind == FormatArg::Kind::Double) {
      Reserve(kMaxFixedLength);
      used_ = static_cast<size_t>(FormatFixed6(buffer_ + used_, arg->doubleValue) - buffer_);
    } else if (conversion == 's' && arg != nullptr && arg->kind == FormatArg::Kind::Text) {
      const char* text = arg->text != nullptr ? arg->text : "";
      Append(text, std::strlen(text));
    } else {
      failed_ = true;  // a format that does not match its arguments
    }
  }
  if (next != count) failed_ = true;
}

}  // namespace ase
