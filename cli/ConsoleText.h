// The command's text on a console. A console of Windows shows an escape
// sequence as a box and the letters after it where it processes none (and
// Wine's, whatever its mode says), and shows UTF-8 bytes in its own code
// page, not as the characters they are; there the command clears its
// progress line with blanks and writes wide characters. ConsoleText.cpp
// holds the rewriting, which both platforms test; ConsoleTextPosix.cpp and
// ConsoleTextWindows.cpp the writing.
#ifndef CLI_CONSOLE_TEXT_H
#define CLI_CONSOLE_TEXT_H

#include <cstddef>
#include <string>

namespace cli {

// `text` for a console `columns` wide that takes no escape sequences: each
// kClearLine (Messages.h) in it becomes a carriage return, `columns` - 1
// blanks and a carriage return, which clear every line the command rewrites
// (each narrower than the console) without moving to the next row. Nothing
// else changes.
std::string WithoutEscapes(const std::string& text, size_t columns);

// Windows only: writes `text` (UTF-8) whole to `handle` (a HANDLE). To a
// console, WithoutEscapes at the console's width, as UTF-16 by
// WriteConsoleW, so that every script shows whatever the console's code
// page; to a file or a pipe, the bytes as they are.
void WriteText(void* handle, const std::string& text);

// Writes `text` (UTF-8) to standard output whole and flushes it: the bytes
// on POSIX, and on Windows where standard output is no console; a console
// gets it through WriteText. False, with errno set, when a write failed.
// ConsoleTextPosix.cpp and ConsoleTextWindows.cpp implement it.
bool WriteStandardOutput(const std::string& text);

}  // namespace cli

#endif  // CLI_CONSOLE_TEXT_H
