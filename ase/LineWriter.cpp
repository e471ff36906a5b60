#include "LineWriter.h"

#include <cstdint>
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

char* LineWriter::DrainAt(char* end) {
  used_ = static_cast<size_t>(end - buffer_);
  Drain();
  return buffer_;
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr uint64_t kPercents = 0x2525252525252525u;  // '%' in every byte

// Marks with its high bit each byte of `word` that holds a NUL or '%'. Bytes
// above the first marked one may be marked wrongly; the first is exact.
inline uint64_t SpecialBytes(uint64_t word) {
  const uint64_t percents = word ^ kPercents;
  return ((word - kOnes) & ~word & kHighBits) | ((percents - kOnes) & ~percents & kHighBits);
}

// Index, in memory order, of the first marked byte of a nonzero mark word.
inline size_t FirstMarked(uint64_t marks) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<size_t>(__builtin_clzll(marks)) / 8;
#else
  return static_cast<size_t>(__builtin_ctzll(marks)) / 8;
#endif
}

}  // namespace

// The text goes straight into the buffer through a local end pointer; the
// buffer is drained when a character, a word of format text, or a number at
// its longest would not fit. Format text is copied eight bytes at a time up
// to the next placeholder or the end, the whole word stored even when only
// part of it counts: the rest is overwritten by what follows.
void LineWriter::FormatList(const char* format, size_t readable, const FormatArg* args,
                            size_t count) {
  char* out = buffer_ + used_;
  char* const limit = buffer_ + kBufferSize;
  size_t next = 0;
  const char* p = format;
  const char* const formatEnd = format + readable;
  for (;;) {
    // Format text up to a '%' or the end.
    for (;;) {
      if (formatEnd - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (limit - out < 8) out = DrainAt(out);
        std::memcpy(out, &word, 8);
        const uint64_t marks = SpecialBytes(word);
        if (marks == 0) {
          out += 8;
          p += 8;
          continue;
        }
        const size_t n = FirstMarked(marks);
        out += n;
        p += n;
        break;
      }
      if (p == formatEnd || *p == '%' || *p == '\0') break;
      if (out == limit) out = DrainAt(out);
      *out++ = *p++;
    }
    if (p == formatEnd || *p == '\0') break;
    const char conversion = p + 1 < formatEnd ? p[1] : '\0';
    p += conversion == '\0' ? 1 : 2;
    if (conversion == '%') {
      if (out == limit) out = DrainAt(out);
      *out++ = '%';
      continue;
    }
    const FormatArg* arg = next < count ? &args[next++] : nullptr;
    if (conversion == 'f' && arg != nullptr && arg->kind == FormatArg::Kind::Double) {
      if (static_cast<size_t>(limit - out) < kMaxFixedLength) out = DrainAt(out);
      out = FormatFixed6(out, arg->doubleValue);
    } else if (conversion == 'd' && arg != nullptr && arg->kind == FormatArg::Kind::Int) {
      if (static_cast<size_t>(limit - out) < kMaxIntLength) out = DrainAt(out);
      out = FormatInt(out, arg->intValue);
    } else if (conversion == 's' && arg != nullptr && arg->kind == FormatArg::Kind::Text) {
      for (const char* text = arg->text != nullptr ? arg->text : ""; *text != '\0'; ++text) {
        if (out == limit) out = DrainAt(out);
        *out++ = *text;
      }
    } else {
      failed_ = true;  // a format that does not match its arguments
    }
  }
  used_ = static_cast<size_t>(out - buffer_);
  if (next != count) failed_ = true;
}

}  // namespace ase
