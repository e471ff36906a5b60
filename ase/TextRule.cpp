/*
 * Swaps unwanted bytes one for one in a single pass, so a text keeps its length and the rewriting
 * needs no memory of its own.
 */
#include "TextRule.h"

namespace ase {
namespace {

// The replacement of `c`, or `c` itself.
char Replacement(char c, bool quoted) {
  // Where char is signed, a byte from 0x80 up is negative and would pass for a control byte
  // without the cast.
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f) return ' ';
  if (c == '"') return '\'';
  if (!quoted && c == '{') return '(';
  if (!quoted && c == '}') return ')';
  return c;
}

bool Rewrite(char* text, bool quoted) {
  bool changed = false;
  // Where the run of backslashes that ends the text so far begins.
  char* trailingBackslashes = nullptr;
  char* p = text;
  for (; *p != '\0'; ++p) {
    const char replacement = Replacement(*p, quoted);
    changed |= replacement != *p;
    *p = replacement;
    if (replacement != '\\') {
      trailingBackslashes = nullptr;
    } else if (trailingBackslashes == nullptr) {
      trailingBackslashes = p;
    }
  }
  if (quoted && trailingBackslashes != nullptr) {
    for (char* q = trailingBackslashes; q != p; ++q) *q = '/';
    changed = true;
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
