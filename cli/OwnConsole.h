// A console window that is the program's own (Windows opens one when the
// program is started by a double click, by files dropped onto it or from a
// shortcut) closes the moment the program ends, taking the summary and every
// message with it. There the program asks for a key before it ends.
// OwnConsoleWindows.cpp and OwnConsolePosix.cpp implement it.
#ifndef CLI_OWN_CONSOLE_H
#define CLI_OWN_CONSOLE_H

namespace cli {

// Called first thing in main. Where this process is the only one attached to
// its console and both stdout and stderr are that console, arranges that
// the program's normal end (a return from main, std::exit) prints "Press any
// key to close this window" and waits for a key; it does nothing when the
// program was started from a console, by a script or with its output
// redirected, nor in the runner's children, which share the parent's console
// or have none. On POSIX, where a terminal outlives the program, it does
// nothing.
void HoldOwnConsoleAtExit();

}  // namespace cli

#endif  // CLI_OWN_CONSOLE_H
