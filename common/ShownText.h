// How the command shows a text it did not make itself (a file name, the
// import library's message, a reference a model holds) inside one of its
// message lines: on that one line, whatever bytes the text holds, so that no
// message spans two lines and none can imitate another.
#ifndef COMMON_SHOWN_TEXT_H
#define COMMON_SHOWN_TEXT_H

#include <string>
#include <string_view>

namespace common {

// `text` with each control byte (below 0x20, and 0x7F) written as an escape:
// "\n", "\r" and "\t" for a line break, a carriage return and a tab, "\xHH"
// (two lower-case hexadecimal digits) for any other, a terminal's escape
// among them; and as Utf8Shown, each byte that is not part of a UTF-8
// character as "\xHH". Every other byte stays as it is, so a plain name
// reads as typed and UTF-8 passes through.
std::string ShownText(std::string_view text);

// `text` as UTF-8: each byte that is not part of a UTF-8 character (a name
// in another encoding, a sequence cut short) written as "\xHH", the way
// ShownText shows it, and the rest as it is. What a JSON document can hold
// of a file name that is not UTF-8; a text that is UTF-8 comes back as it is.
std::string Utf8Shown(std::string_view text);

}  // namespace common

#endif  // COMMON_SHOWN_TEXT_H
