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

// `word` as loaded from memory without its first `count` bytes (below 8);
// zero bytes come in at its end.
inline uint64_t DropLeadingBytes(uint64_t word, size_t count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return word << (8 * count);
#else
  return word >> (8 * count);
#endif
}

// Byte `index` (below 8), in memory order, of `word` as loaded from memory.
inline char ByteAt(uint64_t word, size_t index) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<char>(word >> (56 - 8 * index));
#else
  return static_cast<char>(word >> (8 * index));
#endif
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

// The text goes straight into the buffer through a local end pointer. When
// the buffer has room for the whole line at its longest (the format, a word
// more, every number at its longest), it is made once at the start and the
// pieces need no checks; a text placeholder makes it anew for the rest of
// the line. A line that could be longer than the buffer checks every piece.
void LineWriter::FormatList(const char* format, size_t readable, const FormatArg* args,
                            size_t count) {
  if (FitsBuffer(readable, count)) {
    FormatFitting(format, readable, args, count);
  } else {
    FormatPieces<false>(format, readable, args, count);
  }
}

inline const LineWriter::ParsedFormat* LineWriter::FindParsed(const char* format, size_t readable) {
  // Lines mostly repeat the format of the line before, or of the one before
  // that (a face normal, then its vertex normals).
  size_t slot = lastParsed_;
  if (parsed_[slot].address != format || parsed_[slot].readable != readable) {
    if (parsed_[previousParsed_].address == format &&
        parsed_[previousParsed_].readable == readable) {
      slot = previousParsed_;
    } else {
      slot = kParsedFormats;
    }
    for (size_t i = 0; slot == kParsedFormats && i < kParsedFormats; ++i) {
      if (parsed_[i].address == format && parsed_[i].readable == readable) {
        slot = i;
        break;
      }
    }
    if (slot == kParsedFormats) {
      slot = nextToReplace_;
      nextToReplace_ = (nextToReplace_ + 1) % kParsedFormats;
      if (!Parse(format, readable, parsed_[slot])) return nullptr;
    }
    previousParsed_ = lastParsed_;
    lastParsed_ = slot;
  }
  ParsedFormat& parsed = parsed_[slot];
  // The same address may hold another text by now.
  if (std::memcmp(format, parsed.text, parsed.length) != 0 && !Parse(format, readable, parsed)) {
    return nullptr;
  }
  return &parsed;
}

bool LineWriter::Parse(const char* format, size_t readable, ParsedFormat& parsed) {
  parsed.address = nullptr;  // until parsed in full
  size_t pieceCount = 0;
  size_t placeholders = 0;
  size_t start = 0;
  size_t i = 0;
  while (i < readable && format[i] != '\0') {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    const char conversion = i + 1 < readable ? format[i + 1] : '\0';
    if (conversion != 'd' && conversion != 'f' && conversion != 's' && conversion != '%') {
      return false;
    }
    if (pieceCount + 1 >= kMaxPieces) return false;
    parsed.pieces[pieceCount++] =
        Piece{static_cast<uint8_t>(start), static_cast<uint8_t>(i - start), conversion};
    if (conversion != '%') ++placeholders;
    i += 2;
    start = i;
  }
  const size_t length = i < readable ? i + 1 : i;  // through the NUL
  if (length > kMaxParsedLength) return false;
  parsed.pieces[pieceCount++] =
      Piece{static_cast<uint8_t>(start), static_cast<uint8_t>(i - start), '\0'};
  // All of a short array is kept, for Format to compare as a whole.
  const size_t kept = readable <= kMaxParsedLength ? readable : length;
  std::memcpy(parsed.text, format, kept);
  std::memset(parsed.text + kept, 0, sizeof parsed.text - kept);
  parsed.readable = readable;
  parsed.length = length;
  parsed.placeholders = placeholders;
  parsed.pieceCount = pieceCount;
  parsed.address = format;
  return true;
}

// Each piece of text is copied sixteen bytes at a time from the parsed copy,
// which has room behind it, into the buffer, which has too: the bytes past
// the piece are overwritten by what follows.
void LineWriter::FormatParsed(const ParsedFormat& parsed, const FormatArg* args, size_t count) {
  char* out = buffer_ + used_;
  char* const limit = buffer_ + kBufferSize;
  size_t next = 0;
  const auto makeRoom = [&](size_t textLeft) {
    const size_t need = textLeft + kSpare + (count - next) * kMaxFixedLength;
    if (static_cast<size_t>(limit - out) < need) out = DrainAt(out);
  };
  makeRoom(parsed.length);
  for (size_t k = 0; k < parsed.pieceCount; ++k) {
    const Piece& piece = parsed.pieces[k];
    const char* text = parsed.text + piece.offset;
    std::memcpy(out, text, 16);  // most pieces are shorter
    for (size_t done = 16; done < piece.length; done += 16)
      std::memcpy(out + done, text + done, 16);
    out += piece.length;
    // In order of frequency.
    const char conversion = piece.conversion;
    if (conversion == 'f') {
      const FormatArg& arg = args[next++];
      if (arg.kind == FormatArg::Kind::Double) {
        out = FormatFixed6(out, arg.doubleValue);
      } else {
        failed_ = true;
      }
    } else if (conversion == 'd') {
      const FormatArg& arg = args[next++];
      if (arg.kind == FormatArg::Kind::Int) {
        out = FormatInt(out, arg.intValue);
      } else {
        failed_ = true;
      }
    } else if (conversion == 's') {
      const FormatArg& arg = args[next++];
      if (arg.kind == FormatArg::Kind::Text) {
        for (const char* t = arg.text != nullptr ? arg.text : ""; *t != '\0'; ++t) {
          if (out == limit) out = DrainAt(out);
          *out++ = *t;
        }
        makeRoom(parsed.length - piece.offset);
      } else {
        failed_ = true;
      }
    } else if (conversion == '%') {
      *out++ = '%';
    }
  }
  used_ = static_cast<size_t>(out - buffer_);
}

void LineWriter::FormatFitting(const char* format, size_t readable, const FormatArg* args,
                               size_t count) {
  const ParsedFormat* parsed = FindParsed(format, readable);
  if (parsed != nullptr && parsed->placeholders == count) {
    FormatParsed(*parsed, args, count);
  } else {
    FormatPieces<true>(format, readable, args, count);  // also finds what is wrong
  }
}

// Format text is copied eight bytes at a time up to the next placeholder or
// the end, the whole word stored even when only part of it counts: the rest
// is overwritten by what follows.
template <bool kRoomMade>
void LineWriter::FormatPieces(const char* format, size_t readable, const FormatArg* args,
                              size_t count) {
  char* out = buffer_ + used_;
  char* const limit = buffer_ + kBufferSize;
  size_t next = 0;
  const char* p = format;
  const char* const formatEnd = format + readable;
  // Room for the rest of the line at its longest.
  const auto makeRoom = [&]() {
    const size_t need = static_cast<size_t>(formatEnd - p) + 8 + (count - next) * kMaxFixedLength;
    if (static_cast<size_t>(limit - out) < need) out = DrainAt(out);
  };
  if (kRoomMade) makeRoom();
  for (;;) {
    // Format text up to a '%' or the end. Where a word was read, the '%'
    // and the character after it are taken from the word, not read again.
    bool atEnd = false;
    char conversion = '\0';
    for (;;) {
      if (formatEnd - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (!kRoomMade && limit - out < 8) out = DrainAt(out);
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
        atEnd = ByteAt(word, n) == 0;
        if (!atEnd) conversion = n < 7 ? ByteAt(word, n + 1) : (p + 1 < formatEnd ? p[1] : '\0');
        break;
      }
      if (p == formatEnd) {
        atEnd = true;
        break;
      }
      if (readable >= 8) {
        // The last word of the format, its bytes before `p` shifted out.
        const size_t remaining = static_cast<size_t>(formatEnd - p);
        uint64_t word;
        std::memcpy(&word, formatEnd - 8, 8);
        word = DropLeadingBytes(word, 8 - remaining);
        if (!kRoomMade && limit - out < 8) out = DrainAt(out);
        std::memcpy(out, &word, 8);
        const uint64_t marks = SpecialBytes(word);
        const size_t n = marks != 0 ? FirstMarked(marks) : 8;
        if (n >= remaining) {
          out += remaining;
          p = formatEnd;
          atEnd = true;
          break;
        }
        out += n;
        p += n;
        atEnd = ByteAt(word, n) == 0;
        if (!atEnd && n + 1 < remaining) conversion = ByteAt(word, n + 1);
        break;
      }
      if (*p == '\0') {
        atEnd = true;
        break;
      }
      if (*p == '%') {
        conversion = p + 1 < formatEnd ? p[1] : '\0';
        break;
      }
      if (!kRoomMade && out == limit) out = DrainAt(out);
      *out++ = *p++;
    }
    if (atEnd) break;
    p += conversion == '\0' ? 1 : 2;
    if (conversion == '%') {
      if (!kRoomMade && out == limit) out = DrainAt(out);
      *out++ = '%';
      continue;
    }
    const FormatArg* arg = next < count ? &args[next++] : nullptr;
    if (conversion == 'f' && arg != nullptr && arg->kind == FormatArg::Kind::Double) {
      if (!kRoomMade && static_cast<size_t>(limit - out) < kMaxFixedLength) out = DrainAt(out);
      out = FormatFixed6(out, arg->doubleValue);
    } else if (conversion == 'd' && arg != nullptr && arg->kind == FormatArg::Kind::Int) {
      if (!kRoomMade && static_cast<size_t>(limit - out) < kMaxIntLength) out = DrainAt(out);
      out = FormatInt(out, arg->intValue);
    } else if (conversion == 's' && arg != nullptr && arg->kind == FormatArg::Kind::Text) {
      for (const char* text = arg->text != nullptr ? arg->text : ""; *text != '\0'; ++text) {
        if (out == limit) out = DrainAt(out);
        *out++ = *text;
      }
      if (kRoomMade) makeRoom();
    } else {
      failed_ = true;  // a format that does not match its arguments
    }
  }
  used_ = static_cast<size_t>(out - buffer_);
  if (next != count) failed_ = true;
}

template void LineWriter::FormatPieces<true>(const char*, size_t, const FormatArg*, size_t);
template void LineWriter::FormatPieces<false>(const char*, size_t, const FormatArg*, size_t);

}  // namespace ase
