#include "TextFit.h"

#include "Counted.h"

namespace common {

size_t Utf8CutPoint(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text.size();
  size_t cut = bytes;
  // Back to the first byte of a character: UTF-8 continuation bytes are
  // 10xxxxxx. A run of them longer than a character's is no character.
  while (cut > 0 && bytes - cut < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) return bytes;
  return cut;
}

bool CutToFit(std::string& text, size_t capacity) {
  if (capacity == 0 || text.size() < capacity) return false;
  text.resize(Utf8CutPoint(text, capacity - 1));
  return true;
}

std::vector<std::string> CutTextLines(const CutTexts& cut) {
  struct Kind {
    int count;
    const char *one, *many;
    int bytes;
    const char* more;
  };
  const Kind kinds[] = {
      {cut.meshNames, "mesh name is", "mesh names are", 31, " (collision prefixes stay)"},
      {cut.materialNames, "material name is", "material names are", 31, ""},
      {cut.texturePaths, "texture path is", "texture paths are", 255, ""},
      {cut.comments, "comment is", "comments are", 254, ""},
      {cut.fileNames, "file name is", "file names are", 255, ""},
  };
  std::vector<std::string> lines;
  for (const Kind& kind : kinds) {
    if (kind.count == 0) continue;
    // Named by the limit the user knows, the ASE file's, rather than by the
    // host's buffers of the same sizes that hold the texts.
    lines.push_back(Counted(kind.count, kind.one, kind.many) + " longer than an ASE file allows (" +
                    std::to_string(kind.bytes) + " bytes): cut on a character boundary" +
                    kind.more);
  }
  return lines;
}

namespace {

size_t Characters(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Where the last `count` characters of `text` begin.
size_t LastCharacters(const std::string& text, size_t count) {
  size_t at = text.size();
  while (at > 0 && count > 0) {
    --at;
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) --count;
  }
  return at;
}

// Where `text` is cut to keep its first `count` characters.
size_t FirstCharacters(const std::string& text, size_t count) {
  size_t at = 0;
  for (; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count-- == 0) break;
  }
  return at;
}

}  // namespace

std::string FitToColumns(const std::string& head, const std::string& middle,
                         const std::string& tail, size_t columns) {
  const size_t room = columns > 0 ? columns - 1 : 0;
  const size_t fixed = Characters(head) + Characters(tail);
  if (fixed + Characters(middle) <= room) return head + middle + tail;
  std::string line = head + "...";
  if (fixed + 3 < room) line += middle.substr(LastCharacters(middle, room - fixed - 3));
  line += tail;
  return line.substr(0, FirstCharacters(line, room));
}

}  // namespace common
