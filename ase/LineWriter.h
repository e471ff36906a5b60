// The one output path of an export: a fixed buffer, typed formatting and a
// sticky error state, over a sink that takes the bytes.
#ifndef ASE_LINE_WRITER_H
#define ASE_LINE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "NumberFormat.h"

namespace ase {

// Takes the writer's bytes. Write returns false when the bytes could not all
// be written; the writer then stops writing and remembers the failure.
class OutputSink {
 public:
  virtual bool Write(const char* data, size_t size) = 0;

 protected:
  ~OutputSink() = default;
};

// One argument of LineWriter::Format; made implicitly from the argument.
struct FormatArg {
  enum class Kind { Int, Double, Text };
  FormatArg(int value) : kind(Kind::Int), intValue(value) {}
  FormatArg(double value) : kind(Kind::Double), doubleValue(value) {}
  FormatArg(const char* value) : kind(Kind::Text), text(value) {}
  FormatArg(float) = delete;  // widen explicitly: the file shows doubles

  Kind kind;
  union {
    int intValue;
    double doubleValue;
    const char* text;
  };
};

class LineWriter {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  explicit LineWriter(OutputSink& sink) : sink_(sink) {}
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Writes one line (or any text) from a printf-style format: "%d" takes an
  // int, "%f" a double (six decimals, see FormatFixed6), "%s" a text and
  // "%%" writes a percent sign; every other character stands as it is.
  // A placeholder whose argument is missing or of another kind sets the
  // error state, so a wrong format cannot pass unnoticed.
  // The format ends at its first NUL.
  //
  // A format held in an array (a string literal, say) is read no further
  // than the array's end. The writer keeps the last formats it has parsed;
  // a format at the same address, of the same array size and with the same
  // text (compared each time) is not parsed again.
  template <size_t N, typename... Args>
  void Format(const char (&format)[N], const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    constexpr size_t kCount = sizeof...(Args);
    if constexpr (FitsBuffer(N, kCount) && N <= kMaxParsedLength) {
      // Most lines repeat the format of the line before or the one before
      // that; their text is compared here, its length known.
      const ParsedFormat* parsed = &parsed_[lastParsed_];
      if (parsed->address != format) parsed = &parsed_[previousParsed_];
      if (parsed->address == format && parsed->readable == N && parsed->placeholders == kCount &&
          SameBytes<N>(format, parsed->text)) {
        FormatParsed(*parsed, list, kCount);
      } else {
        FormatFitting(format, N, list, kCount);
      }
    } else if constexpr (FitsBuffer(N, kCount)) {
      FormatFitting(format, N, list, kCount);
    } else {
      FormatPieces<false>(format, N, list, sizeof...(Args));
    }
  }
  // Any other format: its length is measured first.
  template <
      typename Text, typename... Args,
      typename = std::enable_if_t<std::is_same_v<Text, const char*> || std::is_same_v<Text, char*>>>
  void Format(Text format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    FormatList(format, std::strlen(format), list, sizeof...(Args));
  }

  // Writes out what is buffered. Returns true when every byte of the export
  // so far went to the sink.
  bool Flush();

  bool Failed() const { return failed_; }

  // Counts a text that was changed before it was written (TextRule.h), so
  // that the export run can tell its caller.
  void CountChangedText() { ++changedTexts_; }
  int ChangedTexts() const { return changedTexts_; }

 private:
  // Bytes that a piece of format text may be written past its end.
  static constexpr size_t kSpare = 16;
  // True when a line from a format of `readable` chars with `count`
  // placeholders, every number at its longest, fits the buffer with
  // kSpare bytes to spare (text placeholders aside).
  static constexpr bool FitsBuffer(size_t readable, size_t count) {
    return readable + kSpare + count * kMaxFixedLength <= kBufferSize;
  }

  // A parsed format: pieces of text, each followed by a placeholder's
  // conversion ('d', 'f', 's', '%'; NUL after the last piece).
  static constexpr size_t kParsedFormats = 16;
  static constexpr size_t kMaxParsedLength = 160;  // chars, the NUL included; below 256
  static constexpr size_t kMaxPieces = 16;
  struct Piece {
    uint8_t offset;
    uint8_t length;
    char conversion;
  };
  struct ParsedFormat {
    const char* address = nullptr;
    size_t readable = 0;
    size_t length = 0;        // chars compared: through the first NUL
    size_t placeholders = 0;  // those that take an argument
    size_t pieceCount = 0;
    Piece pieces[kMaxPieces];
    char text[kMaxParsedLength + kSpare];  // the format, then zeros
  };

  // True when the N bytes at `a` and at `b` are the same.
  template <size_t N>
  static bool SameBytes(const char* a, const char* b) {
    uint64_t difference = 0;
    for (size_t i = 0; i + 8 <= N; i += 8) difference |= Word(a + i) ^ Word(b + i);
    if constexpr (N % 8 != 0) {
      if constexpr (N > 8) {
        difference |= Word(a + N - 8) ^ Word(b + N - 8);
      } else {
        for (size_t i = 0; i < N; ++i) difference |= static_cast<uint64_t>(a[i] ^ b[i]);
      }
    }
    return difference == 0;
  }
  static uint64_t Word(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }

  // FitsBuffer(readable, count) must hold.
  void FormatFitting(const char* format, size_t readable, const FormatArg* args, size_t count);
  // The parsed form of `format`, or null when it cannot be had (too long,
  // or a placeholder the writer does not know).
  const ParsedFormat* FindParsed(const char* format, size_t readable);
  static bool Parse(const char* format, size_t readable, ParsedFormat& parsed);
  void FormatParsed(const ParsedFormat& parsed, const FormatArg* args, size_t count);
  // `format` may be read up to `readable` chars; it ends there or at its
  // first NUL, whichever comes first.
  void FormatList(const char* format, size_t readable, const FormatArg* args, size_t count);
  // With kRoomMade, FitsBuffer(readable, count) must hold.
  template <bool kRoomMade>
  void FormatPieces(const char* format, size_t readable, const FormatArg* args, size_t count);
  // Writes out the buffer, which holds the bytes up to `end`, and returns
  // where the next byte goes.
  char* DrainAt(char* end);
  void Drain();

  OutputSink& sink_;
  size_t used_ = 0;
  bool failed_ = false;
  int changedTexts_ = 0;
  size_t lastParsed_ = 0;
  size_t previousParsed_ = 0;
  size_t nextToReplace_ = 0;
  ParsedFormat parsed_[kParsedFormats];
  char buffer_[kBufferSize];
};

}  // namespace ase

#endif  // ASE_LINE_WRITER_H
