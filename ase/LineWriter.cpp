#include "LineWriter.h"

namespace ase {

template <LineEnding E>
void BasicLineWriter<E>::Drain() {
  if (used_ == 0) return;
  if (!failed_ && !sink_.Write(buffer_, used_)) failed_ = true;
  used_ = 0;
}

template <LineEnding E>
bool BasicLineWriter<E>::Flush() {
  Drain();
  return !failed_;
}

// A text may be longer than the whole buffer, so each char is checked.
template <LineEnding E>
char* BasicLineWriter<E>::PutText(char* out, const char* text, size_t longestAfter) {
  char* const limit = buffer_ + kBufferSize;
  // Room for a char and the CR that may come before it.
  const auto makeRoom = [&]() {
    if (limit - out < 2) {
      used_ = static_cast<size_t>(out - buffer_);
      Drain();
      out = buffer_;
    }
  };
  for (const char* t = text != nullptr ? text : ""; *t != '\0'; ++t) {
    makeRoom();
    if (E == LineEnding::CrLf && *t == '\n') *out++ = '\r';
    *out++ = *t;
  }
  used_ = static_cast<size_t>(out - buffer_);
  return Room(longestAfter);
}

template class BasicLineWriter<LineEnding::Lf>;
template class BasicLineWriter<LineEnding::CrLf>;

}  // namespace ase
