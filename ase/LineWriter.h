// The one output path of an export: a fixed buffer, a sticky error state and
// the pieces of each line, worked out by the compiler from the line's format.
#ifndef ASE_LINE_WRITER_H
#define ASE_LINE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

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

// How a line of the file ends. The formats always say "\n"; the writer puts
// the ending in their place.
enum class LineEnding { Lf, CrLf };

// CR LF on Windows: the one platform choice inside a shared file, for the
// writer's type is built on it wherever this header is compiled.
#ifdef _WIN32
inline constexpr LineEnding kPlatformLineEnding = LineEnding::CrLf;
#else
inline constexpr LineEnding kPlatformLineEnding = LineEnding::Lf;
#endif

// A format given as a template argument: LineWriter::Format<"%d\n">(7).
// "%d" takes an int (or a narrower integer), "%f" a double (six decimals,
// see FormatFixed6), "%s" a text (null writes nothing), "%%" writes a percent
// sign; every other character stands as it is. Any other conversion, a lone
// "%" and a NUL inside the format are compile errors.
template <size_t N>
struct FormatString {
  // Not constexpr: calling one of these in a format's compilation stops it,
  // and the compiler names the function in its message.
  static void Error_UnknownConversionAfterPercent();
  static void Error_NulInsideFormat();

  consteval FormatString(const char (&format)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = format[i];
    if (format[N - 1] != '\0') Error_NulInsideFormat();
    for (size_t i = 0; i + 1 < N; ++i) {
      if (format[i] == '\0') Error_NulInsideFormat();
      if (format[i] != '%') continue;
      const char conversion = format[i + 1];
      if (conversion != 'd' && conversion != 'f' && conversion != 's' && conversion != '%') {
        Error_UnknownConversionAfterPercent();
      }
      ++i;
    }
  }

  char text[N];
};

namespace format_detail {

enum class Conversion : char { Int, Fixed, Text };

constexpr size_t MaxLength(Conversion conversion) {
  return conversion == Conversion::Int ? kMaxIntLength
                                       : (conversion == Conversion::Fixed ? kMaxFixedLength : 0);
}

// A format as the writer uses it: the fixed text of the line, "%%" made "%"
// and "\n" the line ending, cut into one piece before each placeholder and
// one after the last.
template <size_t N>
struct Compiled {
  static constexpr size_t kCapacity = 2 * N;  // every char a line feed at most
  char text[kCapacity] = {};
  size_t pieceEnds[N] = {};  // piece i is text[pieceEnds[i - 1] .. pieceEnds[i])
  Conversion conversions[N] = {};
  size_t placeholders = 0;
  // Longest the rest of the line can be after placeholder i, texts aside.
  size_t longestAfter[N] = {};
  size_t longest = 0;  // of the whole line, texts aside
};

template <size_t N>
consteval Compiled<N> Compile(const char (&format)[N], LineEnding ending) {
  Compiled<N> c;
  size_t length = 0;
  for (size_t i = 0; i + 1 < N; ++i) {
    const char ch = format[i];
    if (ch == '\n') {
      if (ending == LineEnding::CrLf) c.text[length++] = '\r';
      c.text[length++] = '\n';
    } else if (ch != '%') {
      c.text[length++] = ch;
    } else if (format[++i] == '%') {
      c.text[length++] = '%';
    } else {
      c.pieceEnds[c.placeholders] = length;
      c.conversions[c.placeholders++] = format[i] == 'd'   ? Conversion::Int
                                        : format[i] == 'f' ? Conversion::Fixed
                                                           : Conversion::Text;
    }
  }
  c.pieceEnds[c.placeholders] = length;
  const auto pieceLength = [&c](size_t k) {
    return c.pieceEnds[k] - (k > 0 ? c.pieceEnds[k - 1] : 0);
  };
  size_t rest = pieceLength(c.placeholders);
  for (size_t k = c.placeholders; k-- > 0;) {
    c.longestAfter[k] = rest;
    rest += MaxLength(c.conversions[k]) + pieceLength(k);
  }
  c.longest = length;
  for (size_t k = 0; k < c.placeholders; ++k) c.longest += MaxLength(c.conversions[k]);
  return c;
}

template <FormatString F, LineEnding E>
inline constexpr Compiled<sizeof F.text> kCompiled = Compile(F.text, E);

template <typename T>
inline constexpr bool kIsIntArgument =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    (std::is_signed_v<T> ? sizeof(T) <= sizeof(int) : sizeof(T) < sizeof(int));

template <Conversion C, typename T>
constexpr bool Fits() {
  using Plain = std::remove_cvref_t<T>;
  if constexpr (C == Conversion::Int) {
    return kIsIntArgument<Plain>;
  } else if constexpr (C == Conversion::Fixed) {
    return std::is_same_v<Plain, double>;
  } else {
    return std::is_convertible_v<const T&, const char*>;
  }
}

}  // namespace format_detail

// Lines written through BasicLineWriter::FormatRecalled with one format,
// each kept with its arguments, bit for bit, in the slot that its first
// argument picks (its bits modulo Lines): a line whose arguments are those
// of the line in its slot is copied from there instead of being formatted
// again. For a list that names each vertex from every triangle around it,
// numbered by the vertex: a vertex's line stays until a vertex Lines
// further on takes its slot. Holds no pointers; a line longer than
// LineBytes is not kept.
template <size_t Lines, size_t LineBytes, typename... Args>
struct LineMemo {
  static_assert((std::is_arithmetic_v<Args> && ...), "only numbers are compared");
  static_assert(((sizeof(Args) <= 8) && ...), "each argument is kept in one word");
  static_assert(Lines > 0 && (Lines & (Lines - 1)) == 0, "the slots are picked by a mask");
  static constexpr size_t kKeyWords = sizeof...(Args);
  struct Line {
    uint64_t key[kKeyWords];  // the arguments' bits, one word each
    size_t length;            // 0: nothing kept
    char text[LineBytes];
  };
  Line lines[Lines] = {};
};

template <LineEnding E>
class BasicLineWriter {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;
  static constexpr LineEnding kLineEnding = E;

  explicit BasicLineWriter(OutputSink& sink) : sink_(sink) {}
  BasicLineWriter(const BasicLineWriter&) = delete;
  BasicLineWriter& operator=(const BasicLineWriter&) = delete;

  // Writes one line (or any text) from the format F (see FormatString) and
  // one argument per placeholder. Arguments that do not match the format in
  // number or kind do not compile.
  template <FormatString F, typename... Args>
  void Format(const Args&... args) {
    constexpr const auto& c = format_detail::kCompiled<F, E>;
    static_assert(c.placeholders == sizeof...(Args),
                  "the format takes another number of arguments");
    static_assert(c.longest <= kBufferSize, "the format is too long for the buffer");
    [&]<size_t... I>(std::index_sequence<I...>) {
      static_assert((format_detail::Fits<c.conversions[I], Args>() && ...),
                    "an argument is not of its placeholder's kind: %d takes an int, %f a "
                    "double, %s a text");
      char* out = Room(c.longest);
      ((out = Piece<c, I>(out), out = Put<c, I>(out, args)), ...);
      used_ = static_cast<size_t>(Piece<c, sizeof...(Args)>(out) - buffer_);
    }
    (std::index_sequence_for<Args...>{});
  }

  // Format, where the line of the same arguments kept in `memo` is copied
  // rather than formatted; a line formatted is kept in its slot, in place
  // of the one there. The bytes are those Format writes.
  template <FormatString F, size_t Lines, size_t LineBytes, typename First, typename... Rest>
  void FormatRecalled(LineMemo<Lines, LineBytes, First, Rest...>& memo, const First& first,
                      const Rest&... rest) {
    using Memo = LineMemo<Lines, LineBytes, First, Rest...>;
    typename Memo::Line& slot = memo.lines[KeyWord(first) & (Lines - 1)];
    if (slot.length != 0 && SameKey(slot.key, first, rest...)) {
      // The whole slot is copied (a fixed length, and every byte of it set
      // since the memo was made); what lies past the line is overwritten by
      // the next one or never written out.
      std::memcpy(Room(LineBytes), slot.text, LineBytes);
      used_ += slot.length;
      return;
    }
    constexpr const auto& c = format_detail::kCompiled<F, E>;
    const size_t begin =
        static_cast<size_t>(Room(c.longest > LineBytes ? c.longest : LineBytes) - buffer_);
    Format<F>(first, rest...);  // has the room it asks for: writes from `begin`
    const size_t length = used_ - begin;
    if (length > LineBytes) return;
    size_t word = 0;
    slot.key[word++] = KeyWord(first);
    ((slot.key[word++] = KeyWord(rest)), ...);
    slot.length = length;
    std::memcpy(slot.text, buffer_ + begin, length);
  }

  // Writes out what is buffered. Returns true when every byte of the export
  // so far went to the sink.
  bool Flush();

  // Counts a text that was changed before it was written (TextRule.h), so
  // that the export run can tell its caller.
  void CountChangedText() { ++changedTexts_; }
  int ChangedTexts() const { return changedTexts_; }

 private:
  template <typename T>
  static uint64_t KeyWord(const T& value) {
    uint64_t word = 0;
    std::memcpy(&word, &value, sizeof value);
    return word;
  }

  // The arguments are compared one word at a time as they stand, not as
  // an array of keys stored first: a wide load of words just stored one by
  // one waits for the stores to reach the cache.
  template <size_t N, typename... Args>
  static bool SameKey(const uint64_t (&key)[N], const Args&... args) {
    size_t word = 0;
    return ((key[word++] == KeyWord(args)) && ...);
  }

  // Where the next `longest` bytes can go without a further check.
  char* Room(size_t longest) {
    if (kBufferSize - used_ < longest) Drain();
    return buffer_ + used_;
  }

  template <const auto& c, size_t I>
  static char* Piece(char* out) {
    constexpr size_t begin = I > 0 ? c.pieceEnds[I - 1] : 0;
    constexpr size_t length = c.pieceEnds[I] - begin;
    if constexpr (length > 0) std::memcpy(out, c.text + begin, length);
    return out + length;
  }

  template <const auto& c, size_t I, typename T>
  char* Put(char* out, const T& value) {
    constexpr format_detail::Conversion conversion = c.conversions[I];
    if constexpr (conversion == format_detail::Conversion::Int) {
      return FormatInt(out, static_cast<int>(value));
    } else if constexpr (conversion == format_detail::Conversion::Fixed) {
      return FormatFixed6(out, value);
    } else {
      return PutText(out, static_cast<const char*>(value), c.longestAfter[I]);
    }
  }

  // Copies `text` (line feeds made line endings) and returns where the rest
  // of the line goes, with room for `longestAfter` bytes behind it.
  char* PutText(char* out, const char* text, size_t longestAfter);
  void Drain();

  OutputSink& sink_;
  size_t used_ = 0;
  bool failed_ = false;
  int changedTexts_ = 0;
  char buffer_[kBufferSize];
};

extern template class BasicLineWriter<LineEnding::Lf>;
extern template class BasicLineWriter<LineEnding::CrLf>;

// The writer of an export on this platform.
using LineWriter = BasicLineWriter<kPlatformLineEnding>;

}  // namespace ase

#endif  // ASE_LINE_WRITER_H
