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
    lines.push_back(Counted(kind.count, kind.one, kind.many) + " longer than the host's " +
                    std::to_string(kind.bytes) + " bytes: cut on a character boundary" + kind.more);
  }
  return lines;
}

}  // namespace common
