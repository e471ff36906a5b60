// The one rule for the texts the file holds. The format has no escape: a
// double quotation mark inside a quoted text, a line break anywhere and a
// brace in the unquoted scene file name are read as structure by ASE readers
// (a quote cuts a name short or forges tokens on its line, a line break
// forges lines, a brace opens or closes a block), and some readers take a
// backslash before the closing quote for an escaped quote, so that the text
// runs on into the next one. Such bytes are replaced; every other byte is
// written as it is.
#ifndef ASE_TEXT_RULE_H
#define ASE_TEXT_RULE_H

#include <string>

namespace ase {

// Rewrites the NUL-terminated `text` in place for writing between double
// quotation marks (the comment, node, material and texture names): each '"'
// becomes '\'', each control byte (below 0x20, and 0x7F) a blank, and each
// backslash of the run that then ends the text a '/' (a backslash anywhere
// else stays). Returns true when a byte was changed.
bool MakeQuotedText(char* text);

// The same for the scene file name, which stands without quotes; there '{'
// also becomes '(' and '}' becomes ')'.
bool MakeUnquotedText(char* text);

// `text` as the file holds it between quotes: what warning lines show of a
// mesh or material name, so that they name it as the file does.
std::string QuotedText(std::string text);

}  // namespace ase

#endif  // ASE_TEXT_RULE_H
