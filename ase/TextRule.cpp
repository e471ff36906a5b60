#include "TextRule.h"

namespace ase {
namespace {

// The replacement of `c`, or `c` itself.
char Replacement(char c, bool quoted) {
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f) return ' ';
  if (c == '"') return '\'';
  if (!quoted && c == '{') return '(';
  if (!quoted && c == '}') return ')';
  return c;
}

bool Rewrite(char* text, bool quoted) {
  bool changed = false;
  for (char* p = text; *p != '\0'; ++p) {
    const char replacement = Replacement(*p, quoted);
    changed |= replacement != *p;
    *p = replacement;
  }
  return changed;
}

}  // namespace

bool MakeQuotedText(char* text) { return Rewrite(text, true); }

bool MakeUnquotedText(char* text) { return Rewrite(text, false); }

std::string QuotedText(std::string text) {
  MakeQuotedText(text.data());
  return text;
}

}  // namespace ase
