// Texts cut to fit the host's fixed text buffers, on a character boundary,
// and the command's one warning line for each kind of text cut.
#ifndef COMMON_TEXT_FIT_H
#define COMMON_TEXT_FIT_H

#include <cstddef>
#include <string>
#include <vector>

namespace common {

// Where `text` is cut to keep at most `bytes` bytes without splitting a
// UTF-8 character: `bytes` or fewer, its whole size when it is no longer.
// Bytes that are not UTF-8 count as characters of their own.
size_t Utf8CutPoint(const std::string& text, size_t bytes);

// Cuts `text`, on a character boundary, to fit a host buffer of `capacity`
// bytes with its terminator. Returns whether it was cut.
bool CutToFit(std::string& text, size_t capacity);

// The texts of one model that were cut to fit, by kind.
struct CutTexts {
  int meshNames = 0;      // the host's 32-byte name buffer
  int materialNames = 0;  // likewise
  int texturePaths = 0;   // its 256-byte path buffer
  int comments = 0;       // its 255-byte comment buffer
  int fileNames = 0;      // its 256-byte path buffer
};

// One warning line for each kind of which `cut` counts any, e.g. "2 mesh
// names are longer than the host's 31 bytes: cut on a character boundary
// (collision prefixes stay)".
std::vector<std::string> CutTextLines(const CutTexts& cut);

// `head`, `middle` and `tail` as one line of fewer than `columns` characters
// (UTF-8 characters, each taken to fill one column), for a line rewritten in
// place on a terminal, where a longer one would wrap and leave rows behind:
// `middle` (a path) loses its start to "..." first, then the line its end.
std::string FitToColumns(const std::string& head, const std::string& middle,
                         const std::string& tail, size_t columns);

}  // namespace common

#endif  // COMMON_TEXT_FIT_H
