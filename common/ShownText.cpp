#include "ShownText.h"

namespace common {
namespace {

const char kHex[] = "0123456789abcdef";

void AppendEscape(std::string& shown, unsigned char byte) {
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 0xF];
}

// The length of the UTF-8 character at the start of `text`, a byte at 0x80
// or above; 0 when no character starts there (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// `text` with each byte that is not part of a UTF-8 character as an escape,
// and, when `controls`, each control byte as well.
std::string Shown(std::string_view text, bool controls) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const size_t length = CharacterLength(text.substr(at));
      if (length == 0) {
        AppendEscape(shown, byte);
        ++at;
      } else {
        shown.append(text.substr(at, length));
        at += length;
      }
      continue;
    }
    ++at;
    if (!controls || (byte >= 0x20 && byte != 0x7F)) {
      shown += c;
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      AppendEscape(shown, byte);
    }
  }
  return shown;
}

}  // namespace

std::string ShownText(std::string_view text) { return Shown(text, true); }

std::string Utf8Shown(std::string_view text) { return Shown(text, false); }

}  // namespace common
